#pragma once
// What the grid and the trophy screen send to the score server, and where the server's two
// requests go: the configured address + "/upload" and + "/friends".

#include <pugixml.hpp>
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

// The six texts of an upload, in the order the screens fill them, and the session's access token,
// by which the server makes sure that the id is the sender's own.
struct UploadFields {
    std::string fbId, fbUsername, fbPoints, fbEmail, fbLocation, fbGender, fbToken;

    // From the player's own profile, the total's text and the social component's session; what
    // the profile lacks stays empty.
    static UploadFields from(const rt::SocialProfile& me, const std::string& points,
                             const rt::Social& session);
    rt::FormFields form() const;
};

// Whether the answer to an upload is the score server's own acknowledgement,
// <upload><ok>1</ok></upload>. Anything else that came with a success status (a hotel's login
// page, a proxy's notice, a refusal) is a failed upload.
bool isUploadAcknowledged(const pugi::xml_node& answer);

}  // namespace scoreServer
