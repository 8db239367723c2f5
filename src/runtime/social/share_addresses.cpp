#include "runtime/social/share_addresses.h"

namespace rt {

std::string percentEncode(std::string_view text, std::string_view keep) {
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        const bool unreserved = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') ||
                                (c >= '0' && c <= '9') || c == '-' || c == '.' || c == '_' ||
                                c == '~';
        if (unreserved || (c != 0 && keep.find(char(c)) != std::string_view::npos)) {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

std::string tweetAddress(const std::string& intentAddress, const std::string& text) {
    return intentAddress + "?text=" + percentEncode(text);
}

std::string mailAddress(const std::vector<std::string>& recipients, const std::string& subject,
                        const std::string& body) {
    std::string out = "mailto:";
    for (size_t i = 0; i < recipients.size(); ++i) {
        if (i > 0) out += ',';
        out += percentEncode(recipients[i], "@");
    }
    std::string lines;
    for (size_t i = 0; i < body.size(); ++i) {
        if (body[i] == '\r' && i + 1 < body.size() && body[i + 1] == '\n') continue;
        lines += body[i] == '\n' || body[i] == '\r' ? std::string("\r\n") : std::string(1, body[i]);
    }
    out += "?subject=" + percentEncode(subject) + "&body=" + percentEncode(lines);
    return out;
}

}  // namespace rt
