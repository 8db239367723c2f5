#pragma once
// A bare TCP client for tests of the HTTP layer: sends exactly the bytes given and reads answers
// as they come, each read bounded in real time. Loopback only.

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <stdexcept>
#include <string>

// Sends all of `bytes` on a connected socket; false when the connection broke first.
inline bool sendAll(int fd, const std::string& bytes) {
    size_t sent = 0;
    while (sent < bytes.size()) {
        const ssize_t n = ::send(fd, bytes.data() + sent, bytes.size() - sent, MSG_NOSIGNAL);
        if (n <= 0) return false;
        sent += size_t(n);
    }
    return true;
}

class RawConnection {
  public:
    // `from`: the loopback address the connection comes from (127.0.0.2 and so on stand for
    // other hosts).
    explicit RawConnection(std::uint16_t port, const char* from = nullptr) {
        fd_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd_ >= 0 && from) {
            sockaddr_in local{};
            local.sin_family = AF_INET;
            inet_pton(AF_INET, from, &local.sin_addr);
            if (::bind(fd_, reinterpret_cast<sockaddr*>(&local), sizeof local) != 0) {
                ::close(fd_);
                throw std::runtime_error(std::string("cannot bind to ") + from);
            }
        }
        sockaddr_in addr{};
        addr.sin_family = AF_INET;
        addr.sin_port = htons(port);
        addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        if (fd_ < 0 || ::connect(fd_, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
            if (fd_ >= 0) ::close(fd_);
            throw std::runtime_error("cannot connect to port " + std::to_string(port));
        }
    }
    ~RawConnection() { ::close(fd_); }
    RawConnection(const RawConnection&) = delete;
    RawConnection& operator=(const RawConnection&) = delete;

    bool send(const std::string& bytes) { return sendAll(fd_, bytes); }

    // One whole answer (head and Content-Length body), or "" when none came within the time or
    // the server closed the connection first.
    std::string readResponse(int timeoutMs = 5000) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto headEnd = buffer_.find("\r\n\r\n");
            if (headEnd != std::string::npos) {
                size_t length = 0;
                const auto at = lowered(buffer_.substr(0, headEnd)).find("content-length:");
                if (at != std::string::npos) length = std::stoul(buffer_.substr(at + 15));
                if (buffer_.size() >= headEnd + 4 + length) {
                    std::string out = buffer_.substr(0, headEnd + 4 + length);
                    buffer_.erase(0, out.size());
                    return out;
                }
            }
            if (!readSome(deadline)) return {};
        }
    }

    // Whether the server closes the connection (an orderly end or a reset) within the time.
    bool closedWithin(int timeoutMs) {
        const auto deadline =
            std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        while (readSome(deadline)) {
        }
        return closed_;
    }

  private:
    static std::string lowered(std::string s) {
        for (char& c : s) c = char(std::tolower(static_cast<unsigned char>(c)));
        return s;
    }
    bool readSome(std::chrono::steady_clock::time_point deadline) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                              deadline - std::chrono::steady_clock::now())
                              .count();
        if (left <= 0) return false;
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(left)) <= 0) return false;
        char chunk[4096];
        const ssize_t n = ::recv(fd_, chunk, sizeof chunk, 0);
        if (n <= 0) {
            closed_ = true;
            return false;
        }
        buffer_.append(chunk, size_t(n));
        return true;
    }

    int fd_ = -1;
    std::string buffer_;
    bool closed_ = false;
};

// The status code of an answer's first line, 0 when there is none.
inline int statusOf(const std::string& answer) {
    if (answer.compare(0, 7, "HTTP/1.") != 0 || answer.size() < 12) return 0;
    return std::stoi(answer.substr(9, 3));
}

// An answer, or a refusal that tells the client when to come back: what every request that
// reached the server gets.
inline bool answeredOrToldToComeBack(const std::string& answer) {
    return statusOf(answer) == 200 ||
           (statusOf(answer) == 503 && answer.find("Retry-After: 1\r\n") != std::string::npos);
}

// What follows an answer's head.
inline std::string bodyOf(const std::string& answer) {
    return answer.substr(answer.find("\r\n\r\n") + 4);
}

// A form POST as the game sends it, keeping the connection.
inline std::string formPost(const std::string& path, const std::string& body,
                            const std::string& extraHeaders = "") {
    return "POST " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n" +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n" + extraHeaders + "\r\n" + body;
}
