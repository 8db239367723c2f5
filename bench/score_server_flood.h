#pragma once
// One host against the built score server: from 127.0.0.2 it opens as many sockets as it can and
// keeps them open (half idle, half stalled in the middle of a request's head), opening a new one
// for each that the server closes, while a client from 127.0.0.3 sends friends' requests, on a
// kept connection and now and then on a new one. Prints what the flooding host held and the other
// client's latency and failures. The server runs as its own process, with its own descriptors,
// as it would in production.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <netinet/tcp.h>
#include <poll.h>
#include <sys/resource.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

#include "support/raw_http.h"
#include "support/server_process.h"

namespace flood {

using Clock = std::chrono::steady_clock;

// A connected socket from `from`, or -1; connecting waits at most a fifth of a second.
inline int connectFrom(const char* from, int port) {
    const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return -1;
    timeval wait{0, 200'000};
    setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &wait, sizeof wait);
    sockaddr_in local{};
    local.sin_family = AF_INET;
    inet_pton(AF_INET, from, &local.sin_addr);
    sockaddr_in server{};
    server.sin_family = AF_INET;
    server.sin_port = htons(std::uint16_t(port));
    server.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::bind(fd, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0 ||
        ::connect(fd, reinterpret_cast<sockaddr*>(&server), sizeof server) != 0) {
        ::close(fd);
        return -1;
    }
    const int one = 1;
    setsockopt(fd, IPPROTO_TCP, TCP_NODELAY, &one, sizeof one);
    return fd;
}

// The status of one whole answer read within the time (0 when none came).
inline int readStatus(int fd, int timeoutMs) {
    std::string in;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    for (;;) {
        const auto head = in.find("\r\n\r\n");
        if (head != std::string::npos) {
            const auto at = in.find("Content-Length: ");
            const size_t length = at < head ? std::stoul(in.substr(at + 16)) : 0;
            if (in.size() >= head + 4 + length)
                return in.compare(0, 9, "HTTP/1.1 ") == 0 ? std::stoi(in.substr(9, 3)) : 0;
        }
        const auto left =
            std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
        pollfd p{fd, POLLIN, 0};
        if (left <= 0 || ::poll(&p, 1, int(left)) <= 0) return 0;
        char chunk[8192];
        const ssize_t n = ::recv(fd, chunk, sizeof chunk, 0);
        if (n <= 0) return 0;
        in.append(chunk, size_t(n));
    }
}

inline std::string friendsRequest(int seed) {
    std::string ids;
    for (int f = 0; f < 50; ++f) ids += (f ? "," : "") + std::to_string((seed * 50 + f) % 2000);
    return formPost("/k/friends", "fbFacebookIds=" + ids);
}

struct Figures {
    std::size_t mostHeld = 0, closedByServer = 0;
    std::vector<double> keptMs, freshMs;  // on the kept connection, on new ones
    int failed = 0;
};

// The flooding host: opens sockets up to `most`, replaces those the server closes, until `stop`.
inline void floodFrom(const char* from, int port, std::size_t most, const std::atomic<bool>& stop,
                      std::atomic<bool>& atPeak, Figures& f) {
    const std::string stalled = "POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    std::vector<pollfd> held;
    auto open = [&] {
        const int fd = connectFrom(from, port);
        if (fd < 0) return false;
        if (held.size() % 2) sendAll(fd, stalled);
        held.push_back({fd, POLLIN, 0});
        return true;
    };
    while (!stop) {
        // Open until the system or the time says no, then look after what is open.
        const auto until = Clock::now() + std::chrono::milliseconds(200);
        bool refused = false;
        while (held.size() < most && Clock::now() < until && !(refused = !open())) {
        }
        f.mostHeld = std::max(f.mostHeld, held.size());
        if (held.size() >= most || refused) atPeak = true;
        if (::poll(held.data(), held.size(), 20) > 0) {
            const auto closed = std::remove_if(held.begin(), held.end(), [&](const pollfd& p) {
                if (!p.revents) return false;
                ::close(p.fd);
                ++f.closedByServer;
                return true;
            });
            held.erase(closed, held.end());
        }
    }
    for (const pollfd& p : held) ::close(p.fd);
}

// The other host's requests, one after another; one in ten on a new connection.
inline void clientFrom(const char* from, int port, int requests, Figures& f) {
    int kept = -1;
    for (int i = 0; i < requests; ++i) {
        const bool fresh = i % 10 == 0;
        const auto start = Clock::now();
        int fd = fresh ? connectFrom(from, port) : kept;
        if (!fresh && fd < 0) fd = kept = connectFrom(from, port);
        const int status = fd >= 0 && sendAll(fd, friendsRequest(i)) ? readStatus(fd, 5000) : 0;
        (fresh ? f.freshMs : f.keptMs)
            .push_back(std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (status != 200) {
            ++f.failed;
            if (!fresh && kept >= 0) {
                ::close(kept);
                kept = -1;
            }
        }
        if (fresh && fd >= 0) ::close(fd);
    }
    if (kept >= 0) ::close(kept);
}

// Runs the flood beside `requests` of the other host's, which begin once the flood has run for
// `head` (or held every socket it can); the database is the SQLite file `db`.
inline void measure(const std::string& db, int requests, std::chrono::milliseconds head) {
    // The flooding host may hold as many descriptors as this process may open.
    rlimit limit{};
    getrlimit(RLIMIT_NOFILE, &limit);
    limit.rlim_cur = limit.rlim_max;
    setrlimit(RLIMIT_NOFILE, &limit);
    const std::size_t most =
        std::size_t(std::min<rlim_t>(limit.rlim_cur, 1'000'000)) - 64;  // a few for the rest

    ServerProcess server({"--listen", "127.0.0.1:0", "--db", db, "--quiet", "--verify-url",
                          "http://127.0.0.1:9/me"});
    if (server.port() <= 0) {
        std::printf("flood: the server did not start\n");
        return;
    }
    Figures f;
    std::atomic<bool> stop{false}, atPeak{false};
    std::thread attacker([&] { floodFrom("127.0.0.2", server.port(), most, stop, atPeak, f); });
    const auto waitUntil = Clock::now() + head;
    while (!atPeak && Clock::now() < waitUntil)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    clientFrom("127.0.0.3", server.port(), requests, f);
    stop = true;
    attacker.join();

    std::vector<double> all = f.keptMs;
    all.insert(all.end(), f.freshMs.begin(), f.freshMs.end());
    auto at = [](std::vector<double>& v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[size_t(q * double(v.size() - 1))];
    };
    std::printf(
        "flood      one address held up to %zu sockets (the server closed or refused %zu);\n"
        "           another address, %d friends' requests: p50 %.2f ms  p99 %.2f ms  max %.2f ms, "
        "failed %d; p99 on its kept connection %.2f ms, on new connections %.2f ms\n",
        f.mostHeld, f.closedByServer, requests, at(all, 0.5), at(all, 0.99), at(all, 1.0), f.failed,
        at(f.keptMs, 0.99), at(f.freshMs, 0.99));
    std::fflush(stdout);
}

}  // namespace flood
