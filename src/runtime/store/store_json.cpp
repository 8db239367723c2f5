#include "runtime/store/store_json.h"

#include <cmath>
#include <cstdio>

#include "runtime/store/readings.h"

namespace rt {

std::string jsonString(std::string_view text) {
    std::string json = "\"";
    for (const char c : text) {
        switch (c) {
            case '"':
                json += "\\\"";
                break;
            case '\\':
                json += "\\\\";
                break;
            case '\n':
                json += "\\n";
                break;
            case '\r':
                json += "\\r";
                break;
            case '\t':
                json += "\\t";
                break;
            default:
                if (static_cast<unsigned char>(c) < 0x20) {
                    char escape[8];
                    std::snprintf(escape, sizeof escape, "\\u%04x", c);
                    json += escape;
                } else {
                    json += c;
                }
        }
    }
    return json + "\"";
}

std::string toJson(const StoredValue& value) {
    switch (value.kind()) {
        case StoredValue::Kind::None:
            return "null";
        case StoredValue::Kind::Number:
            return std::isfinite(value.number()) ? numberText(value.number()) : "null";
        case StoredValue::Kind::Text:
            return jsonString(value.text());
    }
    return "null";
}

std::string toJson(const StoredValues& values) {
    std::string json = "{";
    for (const auto& [key, value] : values) {
        if (json.size() > 1) json += ',';
        json += jsonString(key) + ':' + toJson(value);
    }
    return json + "}";
}

}  // namespace rt
