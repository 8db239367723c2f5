#pragma once
// One line on stderr per distinct problem: a missing picture asked for every frame must not flood
// the terminal, but must still be reported.

#include <string>

namespace rt {

// Prints "kalvorin: <message>" the first time `key` is seen; returns whether it printed.
bool warnOnce(const std::string& key, const std::string& message);

}  // namespace rt
