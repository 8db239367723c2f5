#pragma once
// The score upload as it travels between the game and its score server: the names of the form's
// fields and the server's acknowledgement. The game writes the upload and reads the answer, the
// server reads the upload and writes the answer, and both take the format from here. It depends
// on nothing but the standard library, so the server includes it without linking any game code.

#include <string>

namespace scoreUpload {

inline constexpr const char* kPath = "/upload";  // after the score server's address

// The form's fields, each a text; a value the player's profile lacks travels empty.
inline constexpr const char* kId = "fbId";              // the player's social-network id
inline constexpr const char* kUsername = "fbUsername";  // the name the friends' list shows
inline constexpr const char* kPoints = "fbPoints";      // the total, in decimal
inline constexpr const char* kEmail = "fbEmail";
inline constexpr const char* kLocation = "fbLocation";  // the profile's "locale"
inline constexpr const char* kGender = "fbGender";
// The session's access token, by which the server makes sure that the id is the sender's own.
inline constexpr const char* kToken = "fbToken";

// The acknowledgement, <upload><ok>1</ok></upload>: the root, its one child and that child's
// text. Nothing else counts as an upload that was kept.
inline constexpr const char* kAnswerRoot = "upload";
inline constexpr const char* kAnswerOk = "ok";
inline constexpr const char* kAnswerOkText = "1";

// The acknowledgement as the server sends it, an XML document of its own.
inline std::string acknowledgement() {
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<") + kAnswerRoot + "><" +
           kAnswerOk + ">" + kAnswerOkText + "</" + kAnswerOk + "></" + kAnswerRoot + ">\n";
}

}  // namespace scoreUpload
