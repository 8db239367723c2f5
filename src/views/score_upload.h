#pragma once
// What the grid and the trophy screen send to the score server, and where the server's two
// requests go: the configured address + "/upload" and + "/friends".

#include <string>

#include "runtime/http/http_client.h"
#include "runtime/social.h"

namespace rt {
class Settings;
}

namespace scoreServer {

inline constexpr const char* kLoginPermissions = "user_likes,user_location,publish_stream,email";

std::string uploadAddress(const rt::Settings& settings);
std::string friendsAddress(const rt::Settings& settings);

// The six texts of an upload, in the order the screens fill them.
struct UploadFields {
    std::string fbId, fbUsername, fbPoints, fbEmail, fbLocation, fbGender;

    // From the player's own profile and the total's text; what the profile lacks stays empty.
    static UploadFields from(const rt::SocialProfile& me, const std::string& points);
    rt::FormFields form() const;
};

}  // namespace scoreServer
