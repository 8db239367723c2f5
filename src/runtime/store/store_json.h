#pragma once

#include <string>
#include <string_view>

#include "runtime/store/stored_value.h"

namespace rt {

// JSON forms of stored values, for tools that print the store: a number as a JSON number (whole
// numbers without a fraction; NaN and infinities, which JSON cannot hold, as null), a text as a
// JSON string, no value as null.
std::string toJson(const StoredValue& value);

// Every pair as one JSON object, in key order: {"Lvl1":1,"sound":"an"}.
std::string toJson(const StoredValues& values);

// A text as a JSON string literal, quotes included.
std::string jsonString(std::string_view text);

}  // namespace rt
