// The HTTP client's workers end with it: a transfer that waits on a server is cut short by the
// client's destruction at once, so the game's window closes and the process ends without waiting
// for an answer that may never come.
#include "runtime/http/http_client.h"

#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <memory>
#include <stdexcept>
#include <string>
#include <thread>

#include "runtime/clock.h"
#include "support/loopback_listener.h"

namespace {

using namespace std::chrono_literals;

// A loopback server that takes each request in full and never answers it. It holds every
// connection until it is destroyed.
class SilentServer {
  public:
    SilentServer() {
        const LoopbackListener listener = listenOnLoopback(8);
        listener_ = listener.fd;
        port_ = listener.port;
        thread_ = std::thread([this] { serve(); });
    }
    ~SilentServer() {
        stopping_ = true;
        thread_.join();
        ::close(listener_);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    std::string url() const { return "http://127.0.0.1:" + std::to_string(port_) + "/wait"; }

    // Whether `count` requests have arrived in full within the time.
    bool waitForRequests(int count, std::chrono::milliseconds within = 5000ms) const {
        const auto deadline = std::chrono::steady_clock::now() + within;
        while (requests_ < count && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(1ms);
        return requests_ >= count;
    }

  private:
    void serve() {
        std::vector<int> connections;
        std::vector<std::string> received;
        while (!stopping_) {
            std::vector<pollfd> fds{{listener_, POLLIN, 0}};
            for (int fd : connections) fds.push_back({fd, POLLIN, 0});
            if (::poll(fds.data(), fds.size(), 20) <= 0) continue;
            if (fds[0].revents & POLLIN) {
                if (const int fd = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC); fd >= 0) {
                    connections.push_back(fd);
                    received.emplace_back();
                }
            }
            for (size_t i = 1; i < fds.size(); ++i) {
                if (!(fds[i].revents & POLLIN)) continue;
                char buffer[4096];
                const ssize_t n = ::read(fds[i].fd, buffer, sizeof buffer);
                if (n <= 0) continue;
                std::string& text = received[i - 1];
                const bool wasWhole = text.find("\r\n\r\n") != std::string::npos;
                text.append(buffer, size_t(n));
                if (!wasWhole && text.find("\r\n\r\n") != std::string::npos) ++requests_;
            }
        }
        for (int fd : connections) ::close(fd);
    }

    int listener_ = -1;
    std::uint16_t port_ = 0;
    std::atomic<bool> stopping_{false};
    std::atomic<int> requests_{0};
    std::thread thread_;
};

// Before, a worker noticed the stop only when libcurl next reported progress: once a second
// while an answer was awaited. The client is destroyed when its transfers have settled into
// that wait (a few hundred milliseconds after the requests arrived), where the old wait was
// some 900 ms.
TEST(HttpClient, DestructionEndsTransfersThatWaitForAnAnswerAtOnce) {
    SilentServer server;
    rt::Clock clock;
    auto http = std::make_unique<rt::HttpClient>(clock, 2);  // the default 15 s limit
    int answers = 0;
    for (const bool post : {true, false}) {
        rt::HttpRequest request;
        request.url = server.url();
        request.post = post;
        http->fetch(request, [&](const rt::HttpResult&) { ++answers; });
    }
    ASSERT_TRUE(server.waitForRequests(2));
    std::this_thread::sleep_for(300ms);
    const auto start = std::chrono::steady_clock::now();
    http.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
    clock.drainPosted();
    EXPECT_EQ(answers, 0) << "an answer cut short is dropped, not delivered as a failure";
}

}  // namespace
