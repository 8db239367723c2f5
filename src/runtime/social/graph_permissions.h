#pragma once
// The permissions a login asks of the network, as the network grants them today. The game names
// the permissions it has always asked for; the network has since retired some of them (it refuses
// or ignores a login that asks for those) and lists a player's friends only to an application
// granted `user_friends`.

#include <string>

namespace rt::graph {

// The asked list ("a,b,c") without retired permissions, blanks and repeats, in its order, with
// `user_friends` added at the end where missing.
std::string grantablePermissions(const std::string& asked);

}  // namespace rt::graph
