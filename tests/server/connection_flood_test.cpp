// The built server against one host that opens as many sockets as it can: that host holds its own
// share of the connection slots and is told 503 past it, while another host's requests are
// answered as before. The server is started under a low soft descriptor limit, as distributions
// start programs, and works out its connection cap from the hard one.

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <deque>
#include <memory>
#include <regex>
#include <thread>
#include <vector>

#include "support/raw_http.h"
#include "support/server_process.h"

namespace {

// The number before `what` in the server's start-up line, 0 until that line is written.
std::size_t startupFigure(const ServerProcess& server, const std::string& what) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    const std::regex figure("(\\d+) " + what);
    std::smatch m;
    while (std::chrono::steady_clock::now() < deadline) {
        const std::string log = server.errors();
        if (std::regex_search(log, m, figure)) return std::stoul(m[1]);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return 0;
}

// The soft descriptor limit lowered while the server starts (the child inherits it), then put back.
class LowSoftDescriptorLimit {
  public:
    explicit LowSoftDescriptorLimit(rlim_t soft) {
        getrlimit(RLIMIT_NOFILE, &saved_);
        rlimit low = saved_;
        low.rlim_cur = std::min(soft, saved_.rlim_max);
        setrlimit(RLIMIT_NOFILE, &low);
    }
    ~LowSoftDescriptorLimit() { setrlimit(RLIMIT_NOFILE, &saved_); }

  private:
    rlimit saved_{};
};

TEST(ConnectionFlood, OneAddressHoldingAllTheSocketsItCanLeavesAnotherServed) {
    std::unique_ptr<ServerProcess> server;
    {
        LowSoftDescriptorLimit low(256);
        server = std::make_unique<ServerProcess>(
            std::vector<std::string>{"--listen", "127.0.0.1:0", "--db", ":memory:", "--quiet"});
    }
    ASSERT_GT(server->port(), 0) << server->errors();
    const auto port = std::uint16_t(server->port());
    // The cap follows the hard limit, not the soft one the server was started with.
    EXPECT_GT(startupFigure(*server, "connections at most"), 256u) << server->errors();
    const std::size_t share = startupFigure(*server, "per address");
    ASSERT_GT(share, 0u);

    // The flood: every socket stalls in the middle of a request's head, so that none is idle and
    // none can be displaced; well past the address's share.
    const std::string stalled = "POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::vector<std::unique_ptr<RawConnection>> flood;
    for (std::size_t i = 0; i < share + 50; ++i) {
        flood.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
        flood.back()->send(stalled);
    }
    // Past its share the flooding host is told so, in an answer, not with a reset. Until the
    // server has read a stalled socket's bytes that socket looks idle and may give its slot up to
    // the newcomer; on a busy machine that takes a moment, so the flood stalls one more socket and
    // the newcomer tries again.
    std::string refusal;
    for (int attempt = 0; attempt < 100 && statusOf(refusal) != 503; ++attempt) {
        if (attempt) {
            flood.push_back(std::make_unique<RawConnection>(port, "127.0.0.2"));
            flood.back()->send(stalled);
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        RawConnection more(port, "127.0.0.2");
        more.send(formPost("/k/friends", "fbFacebookIds=1"));
        refusal = more.readResponse(3000);
    }
    EXPECT_EQ(statusOf(refusal), 503) << refusal;
    EXPECT_NE(refusal.find("Retry-After"), std::string::npos);

    // Another host, on new connections and on one kept connection, is served.
    RawConnection kept(port, "127.0.0.3");
    for (int i = 0; i < 20; ++i) {
        RawConnection fresh(port, "127.0.0.3");
        ASSERT_TRUE(fresh.send(formPost("/k/friends", "fbFacebookIds=1,2")));
        EXPECT_EQ(statusOf(fresh.readResponse(2000)), 200) << "new connection " << i;
        ASSERT_TRUE(kept.send(formPost("/k/friends", "fbFacebookIds=1,2")));
        EXPECT_EQ(statusOf(kept.readResponse(2000)), 200) << "kept connection, request " << i;
    }
}

TEST(ConnectionFlood, IdleSocketsOfAFullServerGiveWayToANewConnection) {
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", ":memory:", "--quiet",
                          "--max-connections", "8", "--connections-per-address", "8"});
    ASSERT_GT(server.port(), 0) << server.errors();
    const auto port = std::uint16_t(server.port());
    // Eight kept connections, each served once and then idle: every slot is taken. The first
    // has been idle a good while longer than the others, however busy the machine.
    std::vector<std::unique_ptr<RawConnection>> idle;
    for (int i = 0; i < 8; ++i) {
        idle.push_back(std::make_unique<RawConnection>(port, "127.0.0.4"));
        idle.back()->send(formPost("/k/friends", "fbFacebookIds=1"));
        ASSERT_EQ(statusOf(idle.back()->readResponse(2000)), 200);
        if (i == 0) std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    RawConnection newcomer(port, "127.0.0.5");
    newcomer.send(formPost("/k/friends", "fbFacebookIds=1"));
    EXPECT_EQ(statusOf(newcomer.readResponse(2000)), 200);
    // The one that waited longest gave its slot up: it was the first.
    EXPECT_TRUE(idle.front()->closedWithin(2000));
    idle.back()->send(formPost("/k/friends", "fbFacebookIds=1"));
    EXPECT_EQ(statusOf(idle.back()->readResponse(2000)), 200);
}

// Seventeen hosts hold forty connections each, every one begun with part of a head, and open new
// ones all the time, far past the server's 320 slots: each request another player sends whole on
// a new connection is answered, or told 503 with Retry-After, never cut off for a newcomer.
TEST(ConnectionFlood, ManyHostsChurningConnectionsCutNoOneElsesRequest) {
    ServerProcess server(
        {"--listen", "127.0.0.1:0", "--db", ":memory:", "--quiet", "--max-connections", "320"});
    ASSERT_GT(server.port(), 0) << server.errors();
    const auto port = std::uint16_t(server.port());
    std::atomic<bool> done{false};
    std::thread flood([&] {
        std::vector<std::deque<std::unique_ptr<RawConnection>>> hosts(17);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        for (int i = 0; !done && i < 100'000 && std::chrono::steady_clock::now() < until; ++i) {
            auto& held = hosts[std::size_t(i) % hosts.size()];
            const std::string from = "127.0.0." + std::to_string(10 + i % 17);
            try {
                held.push_back(std::make_unique<RawConnection>(port, from.c_str()));
            } catch (const std::runtime_error&) {
                continue;
            }
            held.back()->send("POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\n");
            if (held.size() > 40) held.pop_front();
        }
    });
    // However the players' part ends, the flood stops with it.
    struct Stop {
        std::atomic<bool>& done;
        std::thread& flood;
        ~Stop() {
            done = true;
            flood.join();
        }
    } stop{done, flood};
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    for (int i = 0; i < 100; ++i) {
        RawConnection player(port, "127.0.1.1");
        ASSERT_TRUE(player.send(formPost("/k/friends", "fbFacebookIds=1,2")));
        const std::string answer = player.readResponse(3000);
        EXPECT_TRUE(answeredOrToldToComeBack(answer)) << "request " << i << ": " << answer;
    }
}

}  // namespace
