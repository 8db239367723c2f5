#pragma once
// One line for the operator per distinct problem: a missing picture asked for every frame must not
// flood the terminal, but must still be reported.

#include <string>

namespace rt {

// Tells `message` on the process's log the first time `key` is seen; returns whether it did.
bool warnOnce(const std::string& key, const std::string& message);

}  // namespace rt
