// The score server's HTTP layer on loopback: many connections at once, idle and slow clients that
// cost the others nothing, the request limits and their answers, keep-alive, and stopping.

#include "server/http_server.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <tuple>
#include <vector>

#include "support/local_score_server.h"
#include "support/raw_http.h"

namespace {

using Clock = std::chrono::steady_clock;

long msSince(Clock::time_point start) {
    return long(
        std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count());
}

const std::string kFriends = formPost("/k/friends", "fbFacebookIds=1,2");

std::string get(const std::string& path) {
    return "GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n";
}

// Few connection slots, and workers enough for the requests a test holds.
scores::ServerLimits fewSlots(std::size_t total, std::size_t perAddress) {
    scores::ServerLimits limits;
    limits.maxConnections = total;
    limits.maxConnectionsPerAddress = perAddress;
    limits.workerThreads = 8;
    return limits;
}

// A server whose "/hold" requests wait on a worker until the test ends, so that a test can keep
// slots busy with a request; anything else is answered 200 at once.
class HoldingServer {
  public:
    explicit HoldingServer(scores::ServerLimits limits)
        : server(
              [this](const scores::HttpRequestIn& r) {
                  if (r.path == "/hold") {
                      std::unique_lock lock(mutex_);
                      ++holding_;
                      changed_.notify_all();
                      changed_.wait_for(lock, std::chrono::seconds(20), [&] { return ending_; });
                  }
                  return scores::HttpResponseOut{200, "text/plain", "ok"};
              },
              limits) {
        std::string error;
        if (!server.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    }
    ~HoldingServer() {
        {
            std::lock_guard lock(mutex_);
            ending_ = true;
        }
        changed_.notify_all();
        server.stop();
    }
    // Whether `n` requests are being held, within 5 s.
    bool holding(int n) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, std::chrono::seconds(5), [&] { return holding_ >= n; });
    }

  private:
    std::mutex mutex_;
    std::condition_variable changed_;
    int holding_ = 0;
    bool ending_ = false;

  public:
    scores::HttpServer server;  // last: it stops before what its handler uses goes
};

// Before, each of these held the one connection the server served for up to 5 s.
TEST(HttpServer, TwentyIdleOrSlowSocketsCostOtherClientsNothing) {
    LocalScoreServer s;
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 20; ++i) {
        idle.push_back(std::make_unique<RawConnection>(s.server.port()));
        // Half say nothing; half begin a request and stall in the middle of its head.
        if (i % 2) idle.back()->send("POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\n");
    }
    RawConnection client(s.server.port());
    const auto start = Clock::now();
    for (int i = 0; i < 20; ++i) {
        ASSERT_TRUE(client.send(kFriends));
        ASSERT_EQ(statusOf(client.readResponse(2000)), 200) << "request " << i;
    }
    // Twenty answers on one kept connection, well inside one read deadline.
    EXPECT_LT(msSince(start), 2000);
}

struct WireCase {
    std::string request;
    int status;
    const char* what;
};

TEST(HttpServer, RequestsOutsideTheLimitsGetTheirStatusAndTheConnectionEnds) {
    LocalScoreServer s;
    scores::ServerLimits limits;
    limits.readDeadlineMs = 300;
    scores::HttpServer server([&](const scores::HttpRequestIn& r) { return s.service.handle(r); },
                              limits);
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;

    const std::string head = "POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    const std::vector<WireCase> cases = {
        {head + "X-Pad: " + std::string(9000, 'p') + "\r\n\r\n", 431, "a head over 8 KiB"},
        {head + "Content-Length: 70000\r\n\r\n", 413, "a body over the limit"},
        {head + "\r\n", 411, "a POST without a length"},
        {head + "Transfer-Encoding: chunked\r\n\r\n0\r\n\r\n", 501, "a chunked body"},
        {"HELLO\r\n\r\n", 400, "no request line"},
        {head + "Content-Length: 10\r\n\r\nfbFa", 408, "a body that stops coming"},
        {head + "Content-Type: text/plain", 408, "a head that stops coming"},
        {formPost("/k/friends", "fbFacebookIds=1", "Connection: close\r\n"), 200, "a good one"},
    };
    for (const WireCase& c : cases) {
        RawConnection conn(server.port());
        conn.send(c.request);
        EXPECT_EQ(statusOf(conn.readResponse(3000)), c.status) << c.what;
        EXPECT_TRUE(conn.closedWithin(3000)) << c.what;
    }
    // A connection that never sends a byte is closed at the deadline, without an answer.
    RawConnection silent(server.port());
    EXPECT_TRUE(silent.closedWithin(3000));
}

TEST(HttpServer, KeepsConnectionsAliveAndSaysContinue) {
    LocalScoreServer s;
    RawConnection conn(s.server.port());
    // Two requests sent at once, answered in order on the same connection.
    conn.send(kFriends + kFriends);
    EXPECT_EQ(statusOf(conn.readResponse()), 200);
    EXPECT_EQ(statusOf(conn.readResponse()), 200);
    // A client that waits for "100 Continue" before its body (libcurl does for larger bodies).
    std::string body = "fbFacebookIds=0";
    for (int id = 1; id < 500; ++id) body.append(",").append(std::to_string(id));
    conn.send(
        "POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\nContent-Type: "
        "application/x-www-form-urlencoded\r\nExpect: 100-continue\r\nContent-Length: " +
        std::to_string(body.size()) + "\r\n\r\n");
    EXPECT_EQ(statusOf(conn.readResponse(2000)), 100);
    conn.send(body);
    EXPECT_EQ(statusOf(conn.readResponse()), 200);

    // HTTP/1.0 without keep-alive: one answer, then the server closes.
    RawConnection old(s.server.port());
    old.send("GET /k/health HTTP/1.0\r\n\r\n");
    EXPECT_EQ(statusOf(old.readResponse()), 200);
    EXPECT_TRUE(old.closedWithin(2000));
}

// stop() (as on SIGTERM) lets the request in flight be answered, closes idle connections at once
// and takes no new ones.
TEST(HttpServer, StopFinishesTheRequestsInFlight) {
    std::atomic<bool> handling{false};
    scores::HttpServer server([&](const scores::HttpRequestIn&) {
        handling = true;
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        return scores::HttpResponseOut{200, "text/plain", "done"};
    });
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;
    const auto port = server.port();
    RawConnection idle(port), busy(port);
    busy.send(kFriends);
    while (!handling) std::this_thread::sleep_for(std::chrono::milliseconds(1));

    auto stopped = std::async(std::launch::async, [&] { server.stop(); });
    EXPECT_TRUE(idle.closedWithin(1000));
    const std::string answer = busy.readResponse(3000);
    EXPECT_EQ(statusOf(answer), 200);
    EXPECT_NE(answer.find("Connection: close"), std::string::npos) << answer;
    EXPECT_TRUE(busy.closedWithin(1000));
    stopped.get();
    EXPECT_THROW(RawConnection{port}, std::runtime_error);
}

// A request taken to be answered later is answered whenever and from whatever thread its answer
// comes, the connection kept for the next; work that waits runs on a worker; one that `later`
// leaves goes to the handler; a `later` that fails answers 500.
TEST(HttpServer, ARequestTakenForLaterIsAnsweredFromAnyThreadAndTheConnectionGoesOn) {
    std::vector<std::thread> answering;
    std::mutex mutex;
    scores::HttpServer server(
        [](const scores::HttpRequestIn&) {
            return scores::HttpResponseOut{200, "text/plain", "handler"};
        },
        {}, {}, {},
        [&](const scores::HttpRequestIn& r, const scores::HttpServer::Reply& reply,
            const scores::HttpServer::Offload& offload) {
            if (r.path == "/thread") {
                std::lock_guard lock(mutex);
                answering.emplace_back([reply] {
                    std::this_thread::sleep_for(std::chrono::milliseconds(50));
                    reply({200, "text/plain", "from a thread"});
                });
                return true;
            }
            if (r.path == "/worker") {
                offload([reply] { reply({201, "text/plain", "from a worker"}); });
                return true;
            }
            if (r.path == "/now") {
                reply({202, "text/plain", "at once"});
                return true;
            }
            if (r.path == "/fails") throw std::runtime_error("no");
            return false;
        });
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;
    RawConnection conn(server.port());
    for (const auto& [path, status, text] : std::vector<std::tuple<std::string, int, std::string>>{
             {"/thread", 200, "from a thread"},
             {"/worker", 201, "from a worker"},
             {"/now", 202, "at once"},
             {"/other", 200, "handler"},
             {"/fails", 500, ""},
             {"/thread", 200, "from a thread"}}) {
        conn.send("GET " + path + " HTTP/1.1\r\nHost: a\r\n\r\n");
        const std::string answer = conn.readResponse(2000);
        EXPECT_EQ(statusOf(answer), status) << path;
        EXPECT_EQ(bodyOf(answer).substr(0, text.size()), text) << path;
    }
    server.stop();
    for (auto& t : answering) t.join();
}

// One log line per request: who, what, the answer; never the query, where a token could travel.
TEST(HttpServer, LogsOneLinePerRequestWithoutTheQuery) {
    std::mutex mutex;
    std::vector<std::string> lines;
    scores::HttpServer server(
        [](const scores::HttpRequestIn&) {
            return scores::HttpResponseOut{404, "text/plain", ""};
        },
        {},
        [&](const std::string& line) {
            std::lock_guard lock(mutex);
            lines.push_back(line);
        });
    std::string error;
    ASSERT_TRUE(server.start("127.0.0.1:0", error)) << error;
    RawConnection conn(server.port());
    conn.send("GET /k/x?access_token=SECRET HTTP/1.1\r\nHost: a\r\n\r\n");
    ASSERT_EQ(statusOf(conn.readResponse()), 404);
    server.stop();
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("127.0.0.1 GET /k/x 404 "), std::string::npos) << lines[0];
    EXPECT_EQ(lines[0].find("SECRET"), std::string::npos);
}

// A request whose bytes are in the server's socket counts as begun, not idle: a newcomer of
// another address that wants the slot of the only idle connection finds it answered, not cut.
TEST(HttpServer, ARequestThatHasArrivedIsAnsweredWhateverNewcomerWantsItsSlot) {
    HoldingServer s(fewSlots(6, 6));
    const auto port = s.server.port();
    // Five slots busy with a request each: the player's kept connection is the only idle one.
    std::vector<std::unique_ptr<RawConnection>> busy;
    for (int i = 0; i < 5; ++i) {
        busy.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        busy.back()->send(get("/hold"));
    }
    ASSERT_TRUE(s.holding(5));
    for (int round = 0; round < 30; ++round) {
        // Seventeen addresses take turns at being the newcomer.
        const std::string elsewhere = "127.0.0." + std::to_string(10 + round % 17);
        // Last round's connections may still be going away: the first answer may be a refusal.
        std::unique_ptr<RawConnection> player;
        std::string first;
        for (int attempt = 0; attempt < 50 && statusOf(first) != 200; ++attempt) {
            player = std::make_unique<RawConnection>(port, "127.0.1.1");
            ASSERT_TRUE(player->send(get("/ok")));
            first = player->readResponse(2000);
            ASSERT_TRUE(answeredOrToldToComeBack(first)) << "round " << round << ": " << first;
        }
        ASSERT_EQ(statusOf(first), 200);
        ASSERT_TRUE(player->send(get("/ok")));
        RawConnection newcomer(port, elsewhere.c_str());
        const std::string kept = player->readResponse(3000);
        EXPECT_EQ(statusOf(kept), 200) << "round " << round << ": " << kept;
        // A new connection's request, sent whole at once, likewise.
        RawConnection fresh(port, "127.0.1.2");
        ASSERT_TRUE(fresh.send(get("/ok")));
        RawConnection another(port, elsewhere.c_str());
        const std::string answer = fresh.readResponse(3000);
        EXPECT_TRUE(answeredOrToldToComeBack(answer)) << "round " << round << ": " << answer;
    }
}

// A host at its share of connections, all busy with a request, sends a hundred more: each is
// told 503 with Retry-After, also those past the refusals the server lets linger at once.
TEST(HttpServer, EveryRefusedConnectionIsToldWhenToComeBack) {
    HoldingServer s(fewSlots(200, 2));
    const auto port = s.server.port();
    RawConnection busy1(port, "127.0.0.2"), busy2(port, "127.0.0.2");
    busy1.send(get("/hold"));
    busy2.send(get("/hold"));
    ASSERT_TRUE(s.holding(2));
    std::vector<std::unique_ptr<RawConnection>> refused;
    for (int i = 0; i < 100; ++i) {
        refused.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        refused.back()->send(get("/ok"));
    }
    for (std::size_t i = 0; i < refused.size(); ++i) {
        const std::string answer = refused[i]->readResponse(3000);
        EXPECT_EQ(statusOf(answer), 503) << "connection " << i << ": " << answer;
        EXPECT_NE(answer.find("Retry-After: 1\r\n"), std::string::npos) << "connection " << i;
    }
    // Another host is served meanwhile.
    RawConnection other(port, "127.0.0.3");
    other.send(get("/ok"));
    EXPECT_EQ(statusOf(other.readResponse(2000)), 200);
}

// A refusal for want of a slot gives the heads begun and not finished a short while, far less
// than the read deadline: one that finishes in it is answered, the others are told 408.
TEST(HttpServer, UnderPressureAHeadBegunHasAShortWhileToFinish) {
    scores::ServerLimits limits = fewSlots(100, 3);
    limits.readDeadlineMs = 20'000;
    HoldingServer s(limits);
    const auto port = s.server.port();
    const std::string head = "GET /ok HTTP/1.1\r\nHost: a\r\n";
    std::vector<std::unique_ptr<RawConnection>> slow;
    for (int i = 0; i < 3; ++i) {
        slow.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        slow.back()->send(head);
    }
    // Let the server read what they sent (were it not yet read, each would still be one that
    // gives way with a short while to finish).
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    RawConnection newcomer(port, "127.0.0.2");
    newcomer.send(get("/ok"));
    EXPECT_TRUE(answeredOrToldToComeBack(newcomer.readResponse(3000)));
    slow[0]->send("\r\n");
    EXPECT_EQ(statusOf(slow[0]->readResponse(3000)), 200);
    for (std::size_t i = 1; i < slow.size(); ++i) {
        EXPECT_EQ(statusOf(slow[i]->readResponse(5000)), 408) << "connection " << i;
        EXPECT_TRUE(slow[i]->closedWithin(2000));
    }
}

}  // namespace
