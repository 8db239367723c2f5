#pragma once
// The score service's requests, over the HTTP server and the store:
//
//   POST <any prefix>/upload   fields fbId, fbUsername, fbPoints, fbEmail, fbLocation, fbGender,
//        fbToken (the player's social-network access token)
//        stores the player's total under the id once the verifier confirms that the token belongs
//        to that id; answers <upload><ok>1</ok></upload>. No token or someone else's: 403; the
//        verifier out of reach: 503. Either way nothing is stored.
//   POST <any prefix>/friends  field fbFacebookIds: ids joined by ","
//        answers <friends><nrRows>N</nrRows><fbuser><username/><picture/><points/></fbuser>...
//        with one fbuser per known friend, highest points first.
//
// Bodies are application/x-www-form-urlencoded. A malformed request gets a 4xx status and changes
// nothing. The friends' request needs no token: it tells only the names, pictures and points of
// the ids that the caller lists.

#include <map>
#include <mutex>
#include <optional>
#include <string>

#include "server/http_server.h"
#include "server/score_store.h"
#include "server/token_verifier.h"

namespace scores {

struct ServiceLimits {
    std::size_t maxFieldBytes = 256;
    std::size_t maxTokenBytes = 4096;  // access tokens run longer than the other fields
    std::size_t maxIds = 5000;
    std::int64_t maxPoints = 1'000'000'000'000;
};

class ScoreService {
  public:
    // pictureBase + a player's id + "/picture" is the player's picture address.
    ScoreService(ScoreStore& store, TokenVerifier& verifier, std::string pictureBase,
                 ServiceLimits limits = {});

    HttpResponseOut handle(const HttpRequestIn& request);

  private:
    HttpResponseOut upload(const std::map<std::string, std::string>& fields);
    HttpResponseOut friends(const std::map<std::string, std::string>& fields);

    ScoreStore& store_;
    TokenVerifier& verifier_;
    std::string pictureBase_;
    ServiceLimits limits_;
    std::mutex mutex_;  // the store's; never held while the verifier is asked
};

// Form decoding: "a=1&b=x+y%21" → {a: "1", b: "x y!"}; nothing on a bad escape.
std::optional<std::map<std::string, std::string>> decodeForm(const std::string& body);
// Text made safe for XML character data: & < > " ' escaped, control characters that XML 1.0
// cannot hold replaced by '?'.
std::string xmlEscape(const std::string& text);
// Text made safe for one part of a URL: all but A-Z a-z 0-9 - _ . ~ as %XX.
std::string percentEncode(const std::string& text);

}  // namespace scores
