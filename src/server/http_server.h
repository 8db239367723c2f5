#pragma once
// The score service's HTTP/1.1 server, on Boost.Beast over Asio: many connections at once, each
// waiting for its bytes without a thread of its own, so an idle or slow client costs the others
// nothing but a timer. Keep-alive; each request bounded (the head to 8 KiB, the body to a set
// limit, reading and writing each to a deadline). Handlers run on a pool of worker threads, away
// from the connections, so a handler that waits (a token check) holds up no one's bytes; those
// that never wait are answered at once on the connection's own I/O thread, and those whose wait
// needs no thread (a query to a database watched on the I/O threads) are answered when their
// answer comes.
//
// One line per request goes to the log: address, method, path (never the query), status, time.

#include <boost/asio/any_io_executor.hpp>
#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>

namespace scores {

struct HttpRequestIn {
    std::string method, path;
    std::map<std::string, std::string> headers;  // names in lower case
    std::string body;
    std::string query{};  // what follows '?' in the target, as sent
    std::string peer{};   // the address the connection came from
};

struct HttpResponseOut {
    int status = 200;
    std::string contentType = "application/xml; charset=utf-8";
    std::string body;
};

struct ServerLimits {
    std::size_t maxHeadBytes = 8 * 1024;
    std::size_t maxBodyBytes = 64 * 1024;
    // From waiting for a request's first byte to its last; an idle keep-alive connection is closed
    // when it passes, a request begun but not finished gets 408.
    int readDeadlineMs = 5000;
    int writeDeadlineMs = 5000;
    // Open connections at most (0: as many as the descriptor limit allows), and how many of them
    // one address group (an IPv4 address, an IPv6 /64) may hold, and one IPv6 /48 in all (0: a
    // sixteenth of them). Past either, a new connection takes the slot of the longest idle one
    // (one with nothing of a request in), is refused with 503 when none is idle, or, when the
    // whole server is busy, waits to be accepted. A request that has arrived is always answered.
    std::size_t maxConnections = 0;
    std::size_t maxConnectionsPerAddress = 0;
    // An address held to no share of its own (the proxy in front, which carries every client's
    // connections); empty: none.
    std::string unsharedAddress;
    // Threads that read and write the connections and answer the quick requests (0: one per two
    // cores), and threads that run the others (0: one per core).
    int ioThreads = 0;
    int workerThreads = 0;
    // The most workers one may ask for. A worker waits on one token check (or, with SQLite, one
    // upload's sync), each within a few seconds, so a few hundred already take more checks at once
    // than the network lets one server make; every thread counts against the user's process
    // limit, which the machine's other programs share, so thousands would keep them from starting.
    static constexpr int kMostWorkerThreads = 256;
    // How long stop() lets the requests in flight finish.
    int drainMs = 10'000;
};

class HttpServer {
  public:
    using Handler = std::function<HttpResponseOut(const HttpRequestIn&)>;
    using Log = std::function<void(const std::string& line)>;
    // Whether a request's handler never waits for anything outside the process (another server,
    // a disk sync): such a request is answered on the connection's I/O thread, the others on a
    // worker.
    using Quick = std::function<bool(const HttpRequestIn&)>;
    // A request answered in its own time: asked first, on the connection's I/O thread, `later`
    // either leaves the request to the handler (false) or takes it (true): it starts what the
    // answer needs, which may hand work that waits to `offload` (a worker runs it), and calls
    // `reply` once, from any thread, with the answer.
    using Reply = std::function<void(HttpResponseOut)>;
    using Offload = std::function<void(std::function<void()>)>;
    using Later =
        std::function<bool(const HttpRequestIn&, const Reply& reply, const Offload& offload)>;

    // No log: nothing is written. No `quick`: every request goes to a worker. No `later`: the
    // handler answers every request.
    HttpServer(Handler handler, ServerLimits limits = {}, Log log = {}, Quick quick = {},
               Later later = {});
    ~HttpServer();  // stops
    HttpServer(const HttpServer&) = delete;
    HttpServer& operator=(const HttpServer&) = delete;

    // Binds "ADDR:PORT" (port 0: one the system chooses) and serves on threads of its own.
    // False with the reason in `error` when it cannot.
    bool start(const std::string& listen, std::string& error);
    std::uint16_t port() const { return port_; }
    // The connection limits in force, with the defaults worked out.
    const ServerLimits& limits() const;
    // The I/O threads' executor, for what `later` starts (a socket to watch). What uses it must
    // end after stop() and before the server.
    boost::asio::any_io_executor executor();
    // Stops taking connections, closes the idle ones, lets the requests in flight be answered
    // (each with "Connection: close") for up to drainMs, then ends the rest. Idempotent.
    void stop();

    class Impl;

  private:
    std::unique_ptr<Impl> impl_;
    std::uint16_t port_ = 0;
};

const char* statusText(int status);

}  // namespace scores
