#pragma once
// A TCP relay on loopback between a client under test and a server (a test's PostgreSQL): it
// listens on 127.0.0.1 on a port the system chooses and carries each connection's bytes both ways
// to the server. The test can make one connection go silent (no byte carried either way, neither
// socket closed: a NAT or firewall that forgot the flow, as the client's system sees it), or close
// the relay (every connection closed, new ones refused: a database out of reach). One thread,
// ended with the relay.

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdint>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "support/loopback_listener.h"

class TcpRelay {
  public:
    // To the server at `host` (an IPv4 address on loopback) and `port`.
    TcpRelay(const std::string& host, std::uint16_t port) {
        to_.sin_family = AF_INET;
        to_.sin_port = htons(port);
        if (inet_pton(AF_INET, host.c_str(), &to_.sin_addr) != 1)
            throw std::runtime_error("the relay takes an IPv4 address, not " + host);
        const LoopbackListener listener = listenOnLoopback(64);
        listener_ = listener.fd;
        port_ = listener.port;
        if (pipe2(wake_, O_CLOEXEC) != 0) {
            ::close(listener_);
            throw std::runtime_error("the relay cannot make its wake-up pipe");
        }
        thread_ = std::thread([this] { run(); });
    }
    ~TcpRelay() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake();
        thread_.join();
        closeAll();
        ::close(wake_[0]);
        ::close(wake_[1]);
    }
    TcpRelay(const TcpRelay&) = delete;
    TcpRelay& operator=(const TcpRelay&) = delete;

    std::uint16_t port() const { return port_; }
    // Connections accepted so far.
    std::size_t accepted() const {
        std::lock_guard lock(mutex_);
        return pairs_.size();
    }
    // Connection `n` (0: the first accepted) carries no byte more, either way, from now on.
    void silence(std::size_t n) {
        {
            std::lock_guard lock(mutex_);
            silenced_.insert(n);
        }
        wake();
    }
    // Every connection closed, and the port refuses new ones.
    void close() {
        {
            std::lock_guard lock(mutex_);
            closeAll();
        }
        wake();
    }

  private:
    struct Pair {
        int client = -1, server = -1;
    };
    static constexpr std::size_t kNoPair = ~std::size_t(0), kListener = kNoPair - 1;

    void wake() { (void)!::write(wake_[1], "x", 1); }

    // With the lock held.
    void closeAll() {
        if (listener_ >= 0) ::close(listener_);
        listener_ = -1;
        for (Pair& p : pairs_) closePair(p);
    }
    static void closePair(Pair& p) {
        if (p.client >= 0) ::close(p.client);
        if (p.server >= 0) ::close(p.server);
        p = {};
    }

    void run() {
        for (;;) {
            std::vector<pollfd> watched{{wake_[0], POLLIN, 0}};
            std::vector<std::size_t> pairOf{kNoPair};
            {
                std::lock_guard lock(mutex_);
                if (stopping_) return;
                if (listener_ >= 0) {
                    watched.push_back({listener_, POLLIN, 0});
                    pairOf.push_back(kListener);
                }
                for (std::size_t i = 0; i < pairs_.size(); ++i) {
                    if (pairs_[i].client < 0 || silenced_.count(i)) continue;
                    watched.push_back({pairs_[i].client, POLLIN, 0});
                    watched.push_back({pairs_[i].server, POLLIN, 0});
                    pairOf.push_back(i);
                    pairOf.push_back(i);
                }
            }
            if (poll(watched.data(), watched.size(), -1) < 0) continue;
            std::lock_guard lock(mutex_);
            if (watched[0].revents) {
                char drained[64];
                (void)!::read(wake_[0], drained, sizeof drained);
                continue;  // a command: what was watched may have changed
            }
            for (std::size_t w = 1; w < watched.size(); ++w) {
                if (!watched[w].revents) continue;
                if (pairOf[w] == kListener) {
                    accept();
                    continue;
                }
                const std::size_t i = pairOf[w];
                Pair& p = pairs_[i];
                // Closed or silenced since the wait began.
                if (p.client != watched[w].fd && p.server != watched[w].fd) continue;
                if (silenced_.count(i)) continue;
                const int from = watched[w].fd, to = from == p.client ? p.server : p.client;
                if (!carry(from, to)) closePair(p);
            }
        }
    }

    void accept() {
        const int client = ::accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
        if (client < 0) return;
        const int server = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (server < 0 || connect(server, reinterpret_cast<const sockaddr*>(&to_), sizeof to_)) {
            ::close(client);
            if (server >= 0) ::close(server);
            return;
        }
        pairs_.push_back({client, server});
    }

    // One read's bytes; false when either side ended.
    static bool carry(int from, int to) {
        char buffer[65536];
        const ssize_t got = ::read(from, buffer, sizeof buffer);
        if (got <= 0) return false;
        for (ssize_t sent = 0; sent < got;) {
            const ssize_t n = ::send(to, buffer + sent, std::size_t(got - sent), MSG_NOSIGNAL);
            if (n <= 0) return false;
            sent += n;
        }
        return true;
    }

    sockaddr_in to_{};
    int listener_ = -1;
    int wake_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    mutable std::mutex mutex_;
    bool stopping_ = false;
    std::vector<Pair> pairs_;
    std::set<std::size_t> silenced_;
    std::thread thread_;
};
