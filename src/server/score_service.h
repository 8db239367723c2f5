#pragma once
// The score service's requests, over the HTTP server and the store:
//
//   POST <any prefix>/upload   fields fbId, fbUsername, fbPoints, fbEmail, fbLocation, fbGender
//        stores the player's total under the id; answers <upload><ok>1</ok></upload>
//   POST <any prefix>/friends  field fbFacebookIds: ids joined by ","
//        answers <friends><nrRows>N</nrRows><fbuser><username/><picture/><points/></fbuser>...
//        with one fbuser per known friend, highest points first.
//
// Bodies are application/x-www-form-urlencoded. A malformed request gets a 4xx status and changes
// nothing.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/http_server.h"
#include "server/score_store.h"

namespace scores {

struct ServiceLimits {
    std::size_t maxFieldBytes = 256;
    std::size_t maxIds = 5000;
    std::int64_t maxPoints = 1'000'000'000'000;
};

class ScoreService {
  public:
    // pictureBase + a player's id + "/picture" is the player's picture address.
    ScoreService(ScoreStore& store, std::string pictureBase, ServiceLimits limits = {});

    HttpResponseOut handle(const HttpRequestIn& request);

  private:
    HttpResponseOut upload(const std::map<std::string, std::string>& fields);
    HttpResponseOut friends(const std::map<std::string, std::string>& fields);

    ScoreStore& store_;
    std::string pictureBase_;
    ServiceLimits limits_;
    std::mutex mutex_;
};

// Form decoding: "a=1&b=x+y%21" → {a: "1", b: "x y!"}; nothing on a bad escape.
std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body);
// Text made safe for XML character data: & < > " ' escaped, control characters that XML 1.0
// cannot hold replaced by '?'.
std::string xmlEscape(const std::string& text);

}  // namespace scores
