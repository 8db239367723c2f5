/*
 * Walks the ordered map once, emitting each key and picking the JSON form from its value's kind.
 */
#include "runtime/store/store_json.h"

namespace rt {

void writeStoredValues(JsonWriter& j, const StoredValues& values) {
    for (const auto& [key, value] : values) {
        j.key(key);
        if (value.isNumber())
            j.value(value.number());
        else if (value.isText())
            j.value(value.text());
        else
            j.null();
    }
}

}  // namespace rt
