#pragma once
// A small HTTP/1.1 server over POSIX sockets for the score service: one connection at a time,
// one request per connection (answered with "Connection: close"). Requests are bounded: the head
// to 8 KiB, the body to a set limit, and the whole request to a read deadline, so a slow or
// oversized client is turned away instead of holding the server.

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <thread>

namespace scores {

struct HttpRequestIn {
    std::string method, path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string query{};  // what follows '?' in the target, as sent
};

struct HttpResponseOut {
    int status = 200;
    std::string contentType = "application/xml; charset=utf-8";
    std::string body;
};

struct ServerLimits {
    std::size_t maxHeadBytes = 8 * 1024;
    std::size_t maxBodyBytes = 64 * 1024;
    int readDeadlineMs = 5000;
};

class HttpServer {
  public:
    using Handler = std::function<HttpResponseOut(const HttpRequestIn&)>;

    HttpServer(Handler handler, ServerLimits limits = {});
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds "ADDR:PORT" (IPv4; port 0: one the system chooses) and serves on a thread of its own.
    // False with the reason in `error` when it cannot.
    bool start(const std::string& listen, std::string& error);
    std::uint16_t port() const { return port_; }
    void stop();

  private:
    void serve();
    void handle(int fd);

    Handler handler_;
    ServerLimits limits_;
    int listenFd_ = -1;
    int wakeFds_[2] = {-1, -1};
    std::uint16_t port_ = 0;
    std::thread thread_;
};

const char* statusText(int status);

}  // namespace scores
