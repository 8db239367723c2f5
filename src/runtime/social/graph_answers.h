#pragma once
// What the network's graph answers mean, read with a JSON library and checked member by member.
// Anything malformed, of the wrong type or missing is no answer at all (std::nullopt).

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "runtime/social.h"

namespace rt::graph {

// The longest a device login waits for the player, whatever the network allows.
inline constexpr double kLongestLoginWaitS = 60 * 60;
// The longest a token is taken to last; a network that gives more means "for good".
inline constexpr double kLongestTokenLifetimeS = 10.0 * 366 * 24 * 60 * 60;
// A friend's id: the network's numeric id, at most this many digits. The score server takes a
// request with as many friends as the component keeps, each with an id this long.
inline constexpr std::size_t kMaxFriendIdDigits = 20;

// The device login's first answer: the code to poll with and what the player is shown.
struct DeviceCode {
    std::string code;
    std::string userCode;
    std::string verificationAddress;  // http(s) only
    double expiresInS = 0;            // at most kLongestLoginWaitS
    double intervalS = 5;
};
std::optional<DeviceCode> readDeviceCode(const std::string& body);

// One answer of the login-status endpoint.
struct LoginStatus {
    // Unanswered: no answer came, or the network's own trouble (5xx); the login may go on.
    enum Kind {
        Approved,
        Pending,
        SlowDown,
        Expired,
        Refused,
        Unanswered,
        Unreadable
    } kind = Unreadable;
    std::string accessToken;  // Approved
    double expiresInS = 0;    // Approved; 0: no end given; at most kLongestTokenLifetimeS
};
LoginStatus readLoginStatus(long httpStatus, const std::string& body);

// Whether an answer says that the access token is no longer good (expired, revoked, unknown).
bool saysTokenInvalid(long httpStatus, const std::string& body);

// The player's own profile ("me"): id, name, e-mail, gender and every other top-level scalar
// member as a named property read as text ("locale" ...).
std::optional<SocialProfile> readProfile(const std::string& body);

// One page of the friends list, and the cursor of the next page when the network says there is
// one. A friend without a numeric id of at most kMaxFriendIdDigits digits is left out.
struct FriendsPage {
    std::vector<SocialProfile> friends;
    std::size_t skipped = 0;  // entries left out
    std::string nextCursor;   // empty: the last page
};
std::optional<FriendsPage> readFriendsPage(const std::string& body);

}  // namespace rt::graph
