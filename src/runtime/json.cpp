/*
 * Leaves a string's quotes and escapes to nlohmann::json's one-line dump.
 */
#include "runtime/json.h"

#include <nlohmann/json.hpp>

namespace rt {

void JsonWriter::writeString(const std::string& s) {
    out_ += nlohmann::json(s).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

}  // namespace rt
