#pragma once
// The score service's requests, over the HTTP server and the store:
//
//   POST <any prefix>/upload   fields fbId, fbUsername, fbPoints, fbEmail, fbLocation, fbGender,
//        fbToken (the player's social-network access token)
//        stores the player's name and total under the id once the verifier confirms that the
//        token belongs to that id, keeping the id's highest total; answers
//        <upload><ok>1</ok></upload>. The e-mail, location and gender are accepted and dropped. No
//        token or someone else's: 403; the verifier out of reach: 503. A total no player can reach:
//        422. Too many uploads from one address, or for one id: 429. Whatever the refusal, nothing
//        is stored.
//   POST <any prefix>/friends  field fbFacebookIds: ids joined by ","
//        answers <friends><nrRows>N</nrRows><fbuser><username/><picture/><points/></fbuser>...
//        with one fbuser per known friend, highest points first.
//   GET  <any prefix>/health   200 "ok" while the database answers, else 503.
//
// Bodies are application/x-www-form-urlencoded; every field is UTF-8 without control characters
// and of bounded length. A malformed request gets a 4xx status and changes nothing. The friends'
// request needs no token: it tells only the names, pictures and points of the ids that the caller
// lists. Every method may be called from several threads at once.

#include <atomic>
#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "server/confirmed_tokens.h"
#include "server/http_server.h"
#include "server/rate_limiter.h"
#include "server/score_store.h"
#include "server/text_forms.h"
#include "server/token_verifier.h"

namespace scores {

// The largest total a player can hold: what the forty levels give at most.
std::int64_t mostPointsAPlayerCanHold();

// The longest friends' list the game sends: this many ids of at most this many digits.
inline constexpr std::size_t kMostFriendIds = 5000;
inline constexpr std::size_t kLongestFriendIdDigits = 20;
// The body of the game's largest friends' request, encoded as its client encodes the form: the
// ids joined by ",", each "," sent as "%2C". Any request body beyond it is refused.
std::size_t largestFriendsRequestBytes();

struct ServiceLimits {
    std::size_t maxFieldBytes = 256;
    std::size_t maxTokenBytes = 4096;  // access tokens run longer than the other fields
    std::size_t maxIds = kMostFriendIds;
    std::int64_t maxPoints = mostPointsAPlayerCanHold();
    // How long a confirmed token is believed without asking the network again (0: always ask).
    std::chrono::seconds tokenMemory{300};
    // Uploads per minute (0: no limit): per id counts stored uploads, so that no one can use up
    // another player's turns; per address counts every upload, refused ones too.
    double uploadsPerIdPerMinute = 10;
    double uploadsPerAddressPerMinute = 300;
    // The address of the proxy in front (an IP address, in any spelling of it): from it, the last
    // X-Forwarded-For entry is the player's.
    std::string trustedProxy;
    // Token checks under way at once; one more is answered 503 at once rather than queued.
    int maxConcurrentChecks = 32;
};

class ScoreService {
  public:
    // pictureBase + a player's id + "/picture" is the player's picture address.
    ScoreService(ScoreStore& store, TokenVerifier& verifier, std::string pictureBase,
                 ServiceLimits limits = {});

    HttpResponseOut handle(const HttpRequestIn& request);
    // Whether handling the request never waits outside the process: no token check, no sync, no
    // database server (see HttpServer::Quick).
    bool quick(const HttpRequestIn& request) const;
    // While the store is served with no thread waiting (serveWith), takes the requests that need
    // the database, answers them when it answers, and hands token checks to `offload`; otherwise
    // takes none (see HttpServer::Later).
    bool answerLater(const HttpRequestIn& request, const HttpServer::Reply& reply,
                     const HttpServer::Offload& offload);
    // The store's side with no thread waiting, for answerLater; null: none. Set while no request
    // is being handled (before the server starts, after it stops).
    void serveWith(AsyncScores* scores);

  private:
    using Fields = std::map<std::string, std::string>;
    struct Parsed {
        bool upload;
        Fields fields;
    };
    // The request's fields, or its refusal.
    std::variant<HttpResponseOut, Parsed> parse(const HttpRequestIn& request) const;
    HttpResponseOut upload(const Fields& fields, const std::string& address);
    // The checks before the token's, the address's turn among them: the player to store, or the
    // refusal.
    std::variant<HttpResponseOut, Player> uploadedPlayer(const Fields& fields,
                                                         const std::string& address);
    static std::string tokenOf(const Fields& fields);
    // After the token's check: the refusal, if any (the id's turn is taken when there is none).
    std::optional<HttpResponseOut> refusalFor(Verdict verdict, const std::string& id);
    HttpResponseOut friends(const Fields& fields);
    std::variant<HttpResponseOut, std::vector<std::string>> friendIds(const Fields& fields) const;
    HttpResponseOut friendsAnswer(const std::vector<Player>& rows) const;
    // The 503 for a database that could not do it; the reason goes to the operator's log.
    static HttpResponseOut unavailable(const char* what, const std::string& why);
    HttpResponseOut health();
    Verdict check(const std::string& id, const std::string& token);
    std::string clientAddress(const HttpRequestIn& request) const;

    ScoreStore& store_;
    TokenVerifier& verifier_;
    std::string pictureBase_;
    ServiceLimits limits_;
    ConfirmedTokens confirmed_;
    RateLimiter perId_, perAddress_;
    std::string trustedProxy_;  // in one spelling; empty: none, or no address
    std::atomic<int> checksUnderWay_{0};
    AsyncScores* async_ = nullptr;
};

}  // namespace scores
