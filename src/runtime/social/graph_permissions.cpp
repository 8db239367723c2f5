/*
 * Cleans a comma-separated permission list: items are trimmed, empty, retired and repeated ones
 * dropped, and the friends permission is appended if absent.
 */
#include "runtime/social/graph_permissions.h"

#include <algorithm>
#include <array>
#include <sstream>
#include <string_view>
#include <vector>

namespace rt::graph {

namespace {

// Permissions the network no longer grants to anyone.
constexpr std::array<std::string_view, 4> kRetired = {"publish_stream", "publish_actions",
                                                      "read_stream", "offline_access"};
constexpr std::string_view kFriends = "user_friends";

std::string trimmed(const std::string& s) {
    const auto first = s.find_first_not_of(" \t");
    if (first == std::string::npos) return {};
    return s.substr(first, s.find_last_not_of(" \t") - first + 1);
}

}  // namespace

// The order asked for is kept: "email, publish_stream,,email" gives "email,user_friends", and an
// empty list gives "user_friends", so the result is never empty.
std::string grantablePermissions(const std::string& asked) {
    std::vector<std::string> kept;
    std::istringstream in(asked);
    for (std::string item; std::getline(in, item, ',');) {
        // Trimmed before the comparisons, which are exact: " email" would otherwise pass as
        // different from "email".
        item = trimmed(item);
        const bool retired = std::find(kRetired.begin(), kRetired.end(), item) != kRetired.end();
        if (item.empty() || retired || std::find(kept.begin(), kept.end(), item) != kept.end())
            continue;
        kept.push_back(item);
    }
    if (std::find(kept.begin(), kept.end(), kFriends) == kept.end()) kept.emplace_back(kFriends);
    std::string joined;
    // No kept item is empty, so `joined` is empty only before the first one and no comma leads.
    for (const std::string& p : kept) joined += (joined.empty() ? "" : ",") + p;
    return joined;
}

}  // namespace rt::graph
