#pragma once

#include "runtime/json.h"
#include "runtime/store/stored_value.h"

namespace rt {

// Writes every pair, in key order, into the JSON object that `j` has open: a number as a JSON
// number (NaN and infinities, which JSON cannot hold, as null), a text as a string, no value as
// null. The headless runner's `store` command prints the store this way.
void writeStoredValues(JsonWriter& j, const StoredValues& values);

}  // namespace rt
