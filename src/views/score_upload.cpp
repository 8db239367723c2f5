/*
 * Composes the score server's two request addresses, gathers an upload's texts from the player's
 * profile and session, and recognises the server's acknowledgement. UploadFields::from() collects
 * the texts and form() pairs them with the names used on the wire.
 */
#include "views/score_upload.h"

#include "game/friends_scores_format.h"
#include "game/score_upload_format.h"
#include "runtime/settings/settings.h"

namespace scoreServer {

std::string uploadAddress(const rt::Settings& settings) {
    return settings.get("score_server") + scoreUpload::kPath;
}

std::string friendsAddress(const rt::Settings& settings) {
    return settings.get("score_server") + friendsScores::kPath;
}

UploadFields UploadFields::from(const rt::SocialProfile& me, const std::string& points,
                                const rt::Social& session) {
    UploadFields f;
    f.fbId = me.id;
    f.fbUsername = me.name;
    f.fbPoints = points;
    f.fbEmail = me.email;
    // The locale is looked up with find() because a profile may come without it; fbLocation then
    // stays empty, and form() still sends the field.
    if (auto it = me.properties.find("locale"); it != me.properties.end())
        f.fbLocation = it->second;
    f.fbGender = me.gender;
    f.fbToken = session.accessToken();
    return f;
}

rt::FormFields UploadFields::form() const {
    using namespace scoreUpload;
    return {{kId, fbId},       {kUsername, fbUsername}, {kPoints, fbPoints},
            {kEmail, fbEmail}, {kLocation, fbLocation}, {kGender, fbGender},
            {kToken, fbToken}};
}

bool isUploadAcknowledged(const pugi::xml_node& answer) {
    using namespace scoreUpload;
    // The views compare the text, where two char pointers would compare addresses. pugixml gives
    // an empty string for a missing node, so an answer without the expected child compares unequal
    // and needs no null check.
    return std::string_view(answer.name()) == kAnswerRoot &&
           std::string_view(answer.child(kAnswerOk).child_value()) == kAnswerOkText;
}

}  // namespace scoreServer
