// What keeps uploads believable and the service standing: confirmed tokens remembered (by digest,
// for a while), uploads limited per id and per address, and token checks that run side by side
// so a verifier that hangs holds up no one else.

#include <gtest/gtest.h>

#include <chrono>
#include <future>
#include <set>
#include <vector>

#include "runtime/http/http_client.h"
#include "server/confirmed_tokens.h"
#include "server/rate_limiter.h"
#include "support/local_score_server.h"
#include "support/raw_http.h"
#include "support/scripted_verifier.h"

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

scores::HttpRequestIn upload(const std::string& id, const std::string& points,
                             const std::string& token, const std::string& peer = "10.0.0.1") {
    const std::string body = rt::HttpClient::encodeForm(
        {{"fbId", id}, {"fbUsername", "P" + id}, {"fbPoints", points}, {"fbToken", token}});
    return {"POST", "/k/upload", {{"content-type", "application/x-www-form-urlencoded"}},
            body,   "",          peer};
}

TEST(ConfirmedTokens, RememberedForTheirLifetimeUnderTheIdTheyBelongTo) {
    scores::ConfirmedTokens tokens(60s, 2);
    const auto t0 = Clock::time_point{} + 1h;
    EXPECT_FALSE(tokens.confirmed("1", "tok", t0));
    tokens.remember("1", "tok", t0);
    EXPECT_TRUE(tokens.confirmed("1", "tok", t0 + 59s));
    EXPECT_FALSE(tokens.confirmed("2", "tok", t0));   // the same token for another id
    EXPECT_FALSE(tokens.confirmed("1", "tok2", t0));  // another token
    EXPECT_FALSE(tokens.confirmed("11", "ok", t0));   // "1"+"tok" run together differently
    EXPECT_FALSE(tokens.confirmed("1", "tok", t0 + 60s));
    // Full: expired entries go first, and a full memory of live ones forgets rather than grows.
    tokens.remember("1", "a", t0);
    tokens.remember("2", "b", t0);
    tokens.remember("3", "c", t0 + 1s);
    EXPECT_TRUE(tokens.confirmed("3", "c", t0 + 2s));

    scores::ConfirmedTokens none(0s);
    none.remember("1", "tok", t0);
    EXPECT_FALSE(none.confirmed("1", "tok", t0));
}

TEST(RateLimiter, LetsABurstPassThenOneTurnPerShare) {
    scores::RateLimiter limiter(6);  // six a minute: a burst of six, then one per 10 s
    const auto t0 = Clock::time_point{} + 1h;
    for (int i = 0; i < 6; ++i) EXPECT_TRUE(limiter.take("a", t0)) << i;
    EXPECT_FALSE(limiter.take("a", t0));
    EXPECT_TRUE(limiter.take("b", t0));  // keys do not share turns
    EXPECT_FALSE(limiter.take("a", t0 + 9s));
    EXPECT_TRUE(limiter.take("a", t0 + 10s));
    EXPECT_FALSE(limiter.take("a", t0 + 11s));
    EXPECT_TRUE(scores::RateLimiter(0).take("a", t0));  // no limit

    // With room for two keys, a third waits until a bucket is full again and can be forgotten.
    scores::RateLimiter small(6, 2);
    EXPECT_TRUE(small.take("a", t0));
    EXPECT_TRUE(small.take("b", t0));
    EXPECT_FALSE(small.take("c", t0));
    EXPECT_TRUE(small.take("c", t0 + 10s));
}

TEST(UploadGuards, ARepeatedShareDoesNotAskTheNetworkAgain) {
    LocalScoreServer s;
    const std::string token = s.network.tokenFor("1");
    for (int points : {10, 20, 30}) {
        ASSERT_EQ(s.service.handle(upload("1", std::to_string(points), token)).status, 200);
    }
    EXPECT_EQ(s.network.asked(), 1);
    EXPECT_EQ(s.store.find("1")->points, 30);
    // A token remembered for one id confirms no other.
    EXPECT_EQ(s.service.handle(upload("2", "5", token)).status, 403);
    EXPECT_EQ(s.network.asked(), 2);
}

TEST(UploadGuards, UploadsAreLimitedPerIdAndPerAddress) {
    scores::ServiceLimits limits;
    limits.uploadsPerIdPerMinute = 3;
    limits.uploadsPerAddressPerMinute = 8;
    limits.trustedProxy = "127.0.0.9";
    LocalScoreServer s(nullptr, limits);
    const std::string token1 = s.network.tokenFor("1");
    s.network.tokenFor("2");

    // Someone else's failed attempts use up their own address's turns, not the player's.
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(s.service.handle(upload("1", "999", "forged", "10.6.6.6")).status, 403);
    for (int i = 0; i < 3; ++i)
        EXPECT_EQ(s.service.handle(upload("1", std::to_string(i), token1)).status, 200);
    EXPECT_EQ(s.service.handle(upload("1", "77", token1)).status, 429);
    EXPECT_EQ(s.store.find("1")->points, 2);

    for (int i = 0; i < 4; ++i) s.service.handle(upload("2", "5", "forged", "10.6.6.6"));
    EXPECT_EQ(s.service.handle(upload("2", "5", "token-of-2", "10.6.6.6")).status, 429);
    EXPECT_FALSE(s.store.find("2"));

    // Behind the trusted proxy the player's address is the last X-Forwarded-For entry; from
    // anyone else that header is the client's own say and counts for nothing.
    auto viaProxy = upload("2", "5", "token-of-2", "127.0.0.9");
    viaProxy.headers["x-forwarded-for"] = "10.6.6.6, 10.1.1.1";
    EXPECT_EQ(s.service.handle(viaProxy).status, 200);
    auto forged = upload("2", "6", "token-of-2", "10.6.6.6");
    forged.headers["x-forwarded-for"] = "10.2.2.2";
    EXPECT_EQ(s.service.handle(forged).status, 429);
}

// While the network takes its time over some uploads, friends' requests go on, and the slow
// checks run side by side rather than one after another, up to the number allowed at once; one
// more is told at once that its token cannot be checked now.
TEST(UploadGuards, AHangingVerifierHoldsUpNoOneElse) {
    ScriptedVerifier network;
    network.script({200, "application/json", R"({"id":"1"})"}, 1500);
    scores::SqliteScoreStore store(":memory:");
    scores::GraphTokenVerifier verifier(network.url(), {1000, 3000});
    scores::ServiceLimits limits;
    limits.tokenMemory = 0s;
    limits.maxConcurrentChecks = 4;
    scores::ScoreService service(store, verifier, "", limits);
    scores::HttpServer server([&](const scores::HttpRequestIn& r) { return service.handle(r); });
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;

    const auto start = Clock::now();
    std::vector<std::future<int>> slow;
    for (int i = 0; i < 5; ++i)
        slow.push_back(std::async(std::launch::async, [&, i] {
            RawConnection c(server.port());
            c.send(formPost("/k/upload", "fbId=1&fbPoints=" + std::to_string(i) + "&fbToken=t"));
            return statusOf(c.readResponse(5000));
        }));
    std::this_thread::sleep_for(100ms);
    RawConnection other(server.port());
    for (int i = 0; i < 10; ++i) {
        const auto asked = Clock::now();
        other.send(formPost("/k/friends", "fbFacebookIds=1"));
        EXPECT_EQ(statusOf(other.readResponse(1000)), 200);
        EXPECT_LT(
            std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - asked).count(),
            500);
    }
    std::multiset<int> statuses;
    for (auto& f : slow) statuses.insert(f.get());
    EXPECT_EQ(statuses, (std::multiset<int>{200, 200, 200, 200, 503}));
    EXPECT_LT(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count(),
              4000);
    EXPECT_TRUE(store.find("1"));
}

// Listening on [::], the server sees an IPv4 proxy as ::ffff:127.0.0.1: it is still the proxy
// named 127.0.0.1, and each player behind it has turns of their own.
TEST(UploadGuards, TheProxyIsKnownByItsAddressHoweverTheConnectionSpellsIt) {
    scores::ServiceLimits limits;
    limits.uploadsPerAddressPerMinute = 2;
    limits.trustedProxy = "127.0.0.1";
    LocalScoreServer s(nullptr, limits);
    scores::ScoreServer dualStack(s.store, s.service);
    std::string error;
    ASSERT_TRUE(dualStack.start("[::]:0", error)) << error;
    const auto uploadFrom = [&](const char* from, const std::string& player) {
        RawConnection c(dualStack.port(), from);
        c.send(formPost("/k/upload", "fbId=1&fbUsername=P&fbPoints=5&fbToken=forged",
                        "X-Forwarded-For: " + player + "\r\n"));
        return statusOf(c.readResponse(3000));
    };
    for (const std::string player : {"10.0.0.1", "10.0.0.2", "10.0.0.3", "10.0.0.4"})
        for (int turn = 0; turn < 2; ++turn)
            EXPECT_EQ(uploadFrom("127.0.0.1", player), 403) << player << ", turn " << turn;
    EXPECT_EQ(uploadFrom("127.0.0.1", "10.0.0.1"), 429);
    // From an address that is not the proxy the header counts for nothing.
    EXPECT_EQ(uploadFrom("127.0.0.2", "10.0.0.5"), 403);
    EXPECT_EQ(uploadFrom("127.0.0.2", "10.0.0.6"), 403);
    EXPECT_EQ(uploadFrom("127.0.0.2", "10.0.0.7"), 429);
}

}  // namespace
