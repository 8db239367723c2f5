#pragma once
// The friends' scores as they travel between the game and its score server: the request's one
// field and the answer's elements. The game asks and reads the answer, the server reads the
// request and writes the answer, and both take the format from here. Like the upload's format it
// depends on nothing but the standard library.
//
//   request: POST <score server>/friends, the field fbFacebookIds: the friends' ids joined by ","
//   answer:  <friends><nrRows>N</nrRows>
//              <fbuser><username>…</username><picture>…</picture><points>…</points></fbuser>…
//            </friends>

namespace friendsScores {

inline constexpr const char* kPath = "/friends";  // after the score server's address
inline constexpr const char* kIds = "fbFacebookIds";
inline constexpr char kIdSeparator = ',';

inline constexpr const char* kAnswerRoot = "friends";
inline constexpr const char* kRowCount = "nrRows";
inline constexpr const char* kRow = "fbuser";
inline constexpr const char* kUsername = "username";
inline constexpr const char* kPicture = "picture";
inline constexpr const char* kPoints = "points";

}  // namespace friendsScores
