#include "server/http_server.h"

#include <sys/socket.h>

#include <array>
#include <atomic>
#include <boost/asio/dispatch.hpp>
#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/asio/post.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <boost/asio/thread_pool.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <cctype>
#include <cerrno>
#include <condition_variable>
#include <ctime>
#include <mutex>
#include <optional>
#include <string_view>
#include <thread>
#include <unordered_map>
#include <vector>

#include "server/address_group.h"
#include "server/connection_slots.h"
#include "server/descriptor_limit.h"
#include "server/listen_address.h"

namespace scores {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

namespace {

std::string lower(beast::string_view s) {
    std::string out(s);
    for (char& c : out) c = char(std::tolower(static_cast<unsigned char>(c)));
    return out;
}

HttpResponseOut plain(int status) {
    return {status, "text/plain; charset=utf-8", std::string(statusText(status)) + "\n"};
}

// A path as it may go into the log: printable ASCII only, so no request can forge a line.
std::string printable(std::string_view s) {
    std::string out;
    for (char c : s.substr(0, 200)) out += (c > 0x20 && c < 0x7F) ? c : '?';
    return out.empty() ? "-" : out;
}

// A refused connection's answer lingers this long for the client to read it before the socket goes.
constexpr auto kRefusalLinger = std::chrono::seconds(1);
// Refusals lingering at once; past this a refused connection is answered and closed at once, so
// that a flood of them cannot take the descriptors kept back for the rest.
constexpr int kMostLingeringRefusals = 64;
// A refused connection's answer.
constexpr std::string_view kRefusal =
    "HTTP/1.1 503 Service Unavailable\r\nContent-Type: text/plain; charset=utf-8\r\n"
    "Content-Length: 20\r\nRetry-After: 1\r\nConnection: close\r\n\r\n"
    "Service Unavailable\n";
// Under pressure, what a connection partway through a head has left to finish it, and what a
// displaced one whose request had arrived has to read its head: neither holds a slot others are
// kept from for longer.
constexpr auto kHurriedHead = std::chrono::seconds(1);
// Connections taken from the listen queue at once, beyond the one an accept completed with.
constexpr int kAcceptsAtOnce = 256;

ServerLimits withDefaults(ServerLimits l) {
    // Each connection is a descriptor: the hard limit, not the soft one distributions start
    // programs with, says how many the server can hold.
    const std::size_t cap = connectionCapFor(raiseDescriptorLimit());
    l.maxConnections = l.maxConnections == 0 ? cap : std::min(l.maxConnections, cap);
    if (l.maxConnectionsPerAddress == 0)
        l.maxConnectionsPerAddress = std::max<std::size_t>(l.maxConnections / 16, 1);
    l.maxConnectionsPerAddress = std::min(l.maxConnectionsPerAddress, l.maxConnections);
    const int cores = int(std::max(std::thread::hardware_concurrency(), 1u));
    if (l.ioThreads <= 0) l.ioThreads = std::max(cores / 2, 2);
    if (l.workerThreads <= 0) l.workerThreads = std::max(cores, 2);
    return l;
}

std::string utcNow() {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    gmtime_r(&t, &tm);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%dT%H:%M:%SZ", &tm);
    return text;
}

}  // namespace

class Session;

class HttpServer::Impl {
  public:
    Impl(Handler h, ServerLimits l, Log lg, Quick q, Later lt)
        : handler(std::move(h)),
          quick(std::move(q)),
          later(std::move(lt)),
          limits(withDefaults(l)),
          log(std::move(lg)),
          unshared(canonicalAddress(limits.unsharedAddress)),
          slots(limits.maxConnections, limits.maxConnectionsPerAddress, unshared),
          workers(size_t(limits.workerThreads)) {}

    void accept();
    void onAccept(beast::error_code ec, tcp::socket socket);
    // Admits an accepted connection, or refuses it.
    void take(tcp::socket socket);
    void acceptNextOrWait();
    void resumeAccepting();
    void add(ConnectionSlots::Id id, const std::shared_ptr<Session>& s);
    void remove(ConnectionSlots::Id id);
    std::shared_ptr<Session> find(ConnectionSlots::Id id);
    // Tells the connections partway through a head that they have a short while left.
    void hurry(const std::vector<ConnectionSlots::Id>& slow);
    void refuse(tcp::socket socket, const std::string& peer);
    void shutdown();

    HttpResponseOut run(const HttpRequestIn& in) {
        try {
            return handler(in);
        } catch (...) {
            return plain(500);
        }
    }

    Handler handler;
    Quick quick;
    Later later;
    ServerLimits limits;
    Log log;
    std::atomic<bool> stopping{false};

    const std::string unshared;  // the proxy's address, as canonicalAddress() writes it; or none
    ConnectionSlots slots;
    std::atomic<ConnectionSlots::Id> lastId{0};
    // Set while every slot is busy: the next connection waits in the listen queue until one frees.
    std::atomic<bool> acceptWaits{false};
    std::atomic<int> lingeringRefusals{0};

    // The sessions alive, so that stop() can close the idle ones and wait for the others. Declared
    // before the I/O context: sessions still held by its handlers leave this list as it goes.
    std::mutex mutex;
    std::condition_variable ended;
    std::unordered_map<ConnectionSlots::Id, std::weak_ptr<Session>> sessions;

    net::io_context ioc;
    // Keeps the I/O threads running while a connection's only work is in a worker's hands.
    net::executor_work_guard<net::io_context::executor_type> busy{ioc.get_executor()};
    tcp::acceptor acceptor{net::make_strand(ioc)};
    net::steady_timer acceptRetry{acceptor.get_executor()};
    net::thread_pool workers;
    std::vector<std::thread> ioThreads;
    bool shutDown = false;
};

// One connection: reads a request, hands it to a worker, writes the answer, and so on while the
// client keeps the connection. Everything it does runs on its own strand.
class Session : public std::enable_shared_from_this<Session> {
  public:
    Session(tcp::socket socket, HttpServer::Impl& server, ConnectionSlots::Id id, std::string peer)
        : stream_(std::move(socket)),
          deadline_(stream_.get_executor()),
          server_(server),
          id_(id),
          peer_(std::move(peer)) {
        beast::error_code ec;
        stream_.socket().set_option(tcp::no_delay(true), ec);
    }
    ~Session() { server_.remove(id_); }

    void start() {
        net::dispatch(stream_.get_executor(), [self = shared_from_this()] { self->readRequest(); });
    }

    // Stopping: a connection that waits for a request of which nothing has arrived is closed now.
    void closeIfIdle() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->idle_ && !self->bytesWaiting()) self->close();
        });
    }

    // Its slot went to a new connection. Idle with nothing come, it closes now; a request that
    // has arrived (in its socket, not yet read) or began meanwhile is still answered, and the
    // connection ends after it.
    void displace() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            self->displaced_ = true;
            if (!self->idle_) return;
            if (!self->bytesWaiting()) return self->close();
            // The wait for the first byte completes on its own; the head has little time.
            self->armReadDeadline(std::min(self->readEnds_, Clock::now() + kHurriedHead));
        });
    }

    // A newcomer was refused for want of a slot that this one holds with a head begun and not
    // finished: it has a short while left to finish it.
    void hurry() {
        net::post(stream_.get_executor(), [self = shared_from_this()] {
            if (self->idle_ || !self->parser_ || self->parser_->is_header_done()) return;
            self->armReadDeadline(std::min(self->readEnds_, Clock::now() + kHurriedHead));
        });
    }

  private:
    void readRequest() {
        if (server_.stopping) return close();
        parser_.emplace();
        parser_->header_limit(std::uint32_t(server_.limits.maxHeadBytes + 4));
        parser_->body_limit(server_.limits.maxBodyBytes);
        method_ = path_ = "-";
        version_ = 11;
        timedOut_ = false;
        requestEnds_ = Clock::now() + std::chrono::milliseconds(server_.limits.readDeadlineMs);
        armReadDeadline(requestEnds_);
        // The client sent the next request already.
        if (buffer_.size() > 0 || bytesWaiting()) return readBegun();
        // Idle until the first byte of the next request is in its socket: only then may it give
        // up its slot, so that a request that has arrived is never cut off for another connection.
        idle_ = true;
        server_.slots.idle(id_);
        // An idle connection can make room: a new one may be accepted again.
        server_.resumeAccepting();
        waitIdle();
    }

    void waitIdle() {
        stream_.socket().async_wait(
            tcp::socket::wait_read, [self = shared_from_this()](beast::error_code ec) {
                // Out of time before a byte came, or gone.
                const Arrival arrived = ec ? Arrival::Closed : self->arrival();
                // Woken by a readiness left over from the last request, with nothing new in.
                if (arrived == Arrival::Nothing) return self->waitIdle();
                self->idle_ = false;
                if (arrived == Arrival::Closed) return self->close();
                self->readBegun();
            });
    }

    // What the client has sent that is not read yet, without reading it or waiting.
    enum class Arrival { Nothing, Bytes, Closed };
    Arrival arrival() {
        char byte = 0;
        const ssize_t n =
            ::recv(stream_.socket().native_handle(), &byte, 1, MSG_PEEK | MSG_DONTWAIT);
        if (n > 0) return Arrival::Bytes;
        if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK || errno == EINTR))
            return Arrival::Nothing;
        return Arrival::Closed;
    }
    bool bytesWaiting() { return arrival() == Arrival::Bytes; }

    void readBegun() {
        server_.slots.begun(id_);
        readHead();
    }

    void readHead() {
        http::async_read_header(stream_, buffer_, *parser_,
                                beast::bind_front_handler(&Session::onHead, shared_from_this()));
    }

    // The read deadline is a timer of our own rather than the stream's, which would close the
    // socket: a request that ran out of time still gets its 408.
    void armReadDeadline(Clock::time_point at) {
        readEnds_ = at;
        const unsigned generation = ++readGeneration_;
        deadline_.expires_at(at);
        deadline_.async_wait([weak = weak_from_this(), generation](beast::error_code ec) {
            auto self = weak.lock();
            if (ec || !self || generation != self->readGeneration_) return;
            self->timedOut_ = true;
            beast::error_code ignored;
            self->stream_.socket().cancel(ignored);
        });
    }

    void onHead(beast::error_code ec, std::size_t) {
        // A whole head is in: the request is answered, whatever the pressure.
        server_.slots.busy(id_);
        if (ec) return readFailed(ec);
        // A hurried head is done: the body has the request's own deadline.
        if (readEnds_ != requestEnds_) armReadDeadline(requestEnds_);
        started_ = Clock::now();
        const auto& head = parser_->get();
        method_ = std::string(head.method_string());
        path_ = std::string(head.target().substr(0, head.target().find('?')));
        version_ = head.version();
        if (head.find(http::field::transfer_encoding) != head.end()) return refuse(501);
        if (!parser_->content_length() && head.method() == http::verb::post) return refuse(411);
        if (beast::iequals(head[http::field::expect], "100-continue")) {
            auto goOn = std::make_shared<http::response<http::empty_body>>(http::status::continue_,
                                                                           version_);
            return http::async_write(
                stream_, *goOn,
                [self = shared_from_this(), goOn](beast::error_code ec, std::size_t) {
                    if (ec) return self->close();
                    self->readBody();
                });
        }
        readBody();
    }

    void readBody() {
        http::async_read(stream_, buffer_, *parser_,
                         beast::bind_front_handler(&Session::onBody, shared_from_this()));
    }

    void onBody(beast::error_code ec, std::size_t) {
        if (ec) return readFailed(ec);
        ++readGeneration_;
        deadline_.cancel();
        auto& message = parser_->get();
        HttpRequestIn in;
        in.method = method_;
        const beast::string_view target = message.target();
        const auto q = target.find('?');
        in.path = std::string(target.substr(0, q));
        if (q != beast::string_view::npos) in.query = std::string(target.substr(q + 1));
        for (const auto& field : message)
            in.headers[lower(field.name_string())] = std::string(field.value());
        in.body = std::move(message.body());
        in.peer = peer_;
        keepAlive_ = message.keep_alive();
        if (server_.later && answerLater(in)) return;
        // A request that cannot wait on anything is answered here and now: handing it to a
        // worker and back would cost two thread wake-ups, more than its own work.
        if (server_.quick && server_.quick(in)) return respond(server_.run(in));
        net::post(server_.workers, [self = shared_from_this(), in = std::move(in)] {
            HttpResponseOut out = self->server_.run(in);
            net::post(self->stream_.get_executor(),
                      [self, out = std::move(out)]() mutable { self->respond(std::move(out)); });
        });
    }

    bool answerLater(const HttpRequestIn& in) {
        // On this strand, at once (an answer known before anything was started); from another
        // thread, by way of it.
        // Once only: a `later` that answered and then threw is not answered again with the 500.
        const auto answered = std::make_shared<std::atomic<bool>>(false);
        const HttpServer::Reply reply = [self = shared_from_this(), answered](HttpResponseOut out) {
            if (answered->exchange(true)) return;
            net::dispatch(self->stream_.get_executor(), [self, out = std::move(out)]() mutable {
                self->respond(std::move(out));
            });
        };
        const HttpServer::Offload offload = [&workers =
                                                 server_.workers](std::function<void()> work) {
            net::post(workers, std::move(work));
        };
        try {
            return server_.later(in, reply, offload);
        } catch (...) {
            reply(plain(500));
            return true;
        }
    }

    void readFailed(beast::error_code ec) {
        ++readGeneration_;
        deadline_.cancel();
        const bool begun = parser_->got_some();
        if (parser_->is_header_done()) {
            method_ = std::string(parser_->get().method_string());
            path_ =
                std::string(parser_->get().target().substr(0, parser_->get().target().find('?')));
        }
        if (timedOut_) return begun ? refuse(408) : close();
        if (ec == http::error::header_limit) return refuse(431);
        if (ec == http::error::body_limit) return refuse(413);
        // The client went away or the connection broke: no one to answer.
        if (!begun || ec == http::error::end_of_stream || ec == http::error::partial_message ||
            ec.category() != http::make_error_code(http::error::header_limit).category())
            return close();
        refuse(400);
    }

    void refuse(int status) {
        keepAlive_ = false;
        if (started_ == Clock::time_point{}) started_ = Clock::now();
        respond(plain(status));
    }

    void respond(HttpResponseOut out) {
        response_.emplace(static_cast<http::status>(out.status), version_);
        response_->reason(statusText(out.status));
        response_->set(http::field::content_type, out.contentType);
        response_->body() = std::move(out.body);
        response_->keep_alive(keepAlive_ && !server_.stopping && !displaced_);
        response_->prepare_payload();
        stream_.expires_after(std::chrono::milliseconds(server_.limits.writeDeadlineMs));
        http::async_write(stream_, *response_,
                          beast::bind_front_handler(&Session::onWritten, shared_from_this()));
    }

    void onWritten(beast::error_code ec, std::size_t) {
        stream_.expires_never();
        if (server_.log) {
            const double ms =
                std::chrono::duration<double, std::milli>(Clock::now() - started_).count();
            char took[32];
            std::snprintf(took, sizeof took, "%.1fms", ms);
            server_.log(utcNow() + " " + (peer_.empty() ? "-" : peer_) + " " + printable(method_) +
                        " " + printable(path_) + " " + std::to_string(response_->result_int()) +
                        " " + took + (ec ? " (not delivered)" : ""));
        }
        started_ = {};
        if (ec || !response_->keep_alive()) return close();
        readRequest();
    }

    void close() {
        beast::error_code ignored;
        stream_.socket().shutdown(tcp::socket::shutdown_send, ignored);
        stream_.socket().close(ignored);
        ++readGeneration_;
        deadline_.cancel();
    }

    beast::tcp_stream stream_;
    net::steady_timer deadline_;
    HttpServer::Impl& server_;
    const ConnectionSlots::Id id_;
    beast::flat_buffer buffer_;
    std::optional<http::request_parser<http::string_body>> parser_;
    std::optional<http::response<http::string_body>> response_;
    std::string peer_, method_ = "-", path_ = "-";
    unsigned version_ = 11;
    unsigned readGeneration_ = 0;
    // When the request must be read by, and when the read deadline ends (sooner when hurried).
    Clock::time_point requestEnds_{}, readEnds_{};
    bool idle_ = false, timedOut_ = false, keepAlive_ = false, displaced_ = false;
    Clock::time_point started_{};
};

// A connection for which no slot could be found: it is told 503 at once, and what it sent is read
// and dropped until it closes or the linger ends. Closing with its request unread would reset the
// connection and lose the answer, which the client would take for a network fault.
class Refusal : public std::enable_shared_from_this<Refusal> {
  public:
    Refusal(tcp::socket socket, HttpServer::Impl& server)
        : socket_(std::move(socket)), linger_(socket_.get_executor()), server_(server) {
        ++server_.lingeringRefusals;
    }
    ~Refusal() { --server_.lingeringRefusals; }

    void start() {
        linger_.expires_after(kRefusalLinger);
        linger_.async_wait([self = shared_from_this()](beast::error_code) {
            beast::error_code ignored;
            self->socket_.close(ignored);
        });
        net::async_write(socket_, net::buffer(kRefusal.data(), kRefusal.size()),
                         [self = shared_from_this()](beast::error_code ec, std::size_t) {
                             if (ec) return self->end();
                             beast::error_code ignored;
                             self->socket_.shutdown(tcp::socket::shutdown_send, ignored);
                             self->drain();
                         });
    }

  private:
    void drain() {
        socket_.async_read_some(net::buffer(sink_),
                                [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                    if (ec) return self->end();
                                    self->drain();
                                });
    }
    void end() {
        beast::error_code ignored;
        socket_.close(ignored);
        linger_.cancel();
    }

    tcp::socket socket_;
    net::steady_timer linger_;
    HttpServer::Impl& server_;
    std::array<char, 4096> sink_{};
};

void HttpServer::Impl::accept() {
    acceptor.async_accept(net::make_strand(ioc), [this](beast::error_code ec, tcp::socket socket) {
        onAccept(ec, std::move(socket));
    });
}

void HttpServer::Impl::onAccept(beast::error_code ec, tcp::socket socket) {
    if (ec == net::error::operation_aborted || !acceptor.is_open()) return;
    if (ec) {
        // Out of descriptors, say: try again shortly rather than spin.
        acceptRetry.expires_after(std::chrono::milliseconds(50));
        acceptRetry.async_wait([this](beast::error_code e) {
            if (!e) accept();
        });
        return;
    }
    if (stopping) return;
    take(std::move(socket));
    // A host that opens sockets as fast as it can fills the listen queue faster than one accept
    // per turn of the event loop empties it, and a full queue drops everyone's new connections,
    // so what is queued already is taken now.
    for (int i = 0; i < kAcceptsAtOnce && !slots.full(); ++i) {
        beast::error_code again;
        tcp::socket next = acceptor.accept(net::make_strand(ioc), again);
        if (again) break;
        take(std::move(next));
    }
    acceptNextOrWait();
}

void HttpServer::Impl::take(tcp::socket socket) {
    beast::error_code ignored;
    const auto remote = socket.remote_endpoint(ignored);
    const std::string peer = ignored ? std::string() : remote.address().to_string();
    const ConnectionSlots::Id id = ++lastId;
    // The proxy in front is known by its own address alone: the hosts beside it in its /64 or
    // /48 are players like any others.
    const std::string exact = canonicalAddress(peer);
    const auto admission = !unshared.empty() && exact == unshared
                               ? slots.admit(id, exact)
                               : slots.admit(id, addressGroup(peer), addressBlock(peer));
    hurry(admission.hurried);
    if (!admission.admitted) return refuse(std::move(socket), peer);
    if (admission.displaced)
        if (auto victim = find(*admission.displaced)) victim->displace();
    auto session = std::make_shared<Session>(std::move(socket), *this, id, peer);
    add(id, session);
    session->start();
}

// While every slot is busy with a request, new connections wait in the listen queue, as the
// system's backlog allows, rather than being accepted only to be turned away.
void HttpServer::Impl::acceptNextOrWait() {
    if (slots.full()) {
        // They wait for the heads begun to finish: those have a short while left.
        hurry(slots.hurryEveryone());
        acceptWaits = true;
        // A slot freed between the look and the flag: go on, unless its owner already did.
        if (slots.full() || !acceptWaits.exchange(false)) return;
    }
    accept();
}

void HttpServer::Impl::resumeAccepting() {
    if (acceptWaits.load(std::memory_order_relaxed) && acceptWaits.exchange(false) && !stopping)
        net::post(acceptor.get_executor(), [this] {
            if (acceptor.is_open()) accept();
        });
}

void HttpServer::Impl::refuse(tcp::socket socket, const std::string& peer) {
    if (log)
        log(utcNow() + " " + (peer.empty() ? "-" : peer) +
            " - - 503 0.0ms (no connection slot free for this address)");
    if (lingeringRefusals < kMostLingeringRefusals)
        return std::make_shared<Refusal>(std::move(socket), *this)->start();
    // No linger to spare: the answer goes into the socket's send buffer, which has room for it,
    // and what the client sent is read first, so that closing ends the connection in order rather
    // than with a reset that would throw the answer away.
    beast::error_code ignored;
    socket.non_blocking(true, ignored);
    socket.write_some(net::buffer(kRefusal.data(), kRefusal.size()), ignored);
    socket.shutdown(tcp::socket::shutdown_send, ignored);
    std::array<char, 4096> sink;
    // Up to a request's head and body: a client that goes on sending past them is reset.
    for (int i = 0; i < 32 && socket.available(ignored) > 0 && !ignored; ++i)
        socket.read_some(net::buffer(sink), ignored);
    socket.close(ignored);
}

void HttpServer::Impl::add(ConnectionSlots::Id id, const std::shared_ptr<Session>& s) {
    std::lock_guard lock(mutex);
    sessions[id] = s;
}

void HttpServer::Impl::remove(ConnectionSlots::Id id) {
    slots.release(id);
    resumeAccepting();
    std::lock_guard lock(mutex);
    sessions.erase(id);
    if (sessions.empty()) ended.notify_all();
}

void HttpServer::Impl::hurry(const std::vector<ConnectionSlots::Id>& slow) {
    for (const ConnectionSlots::Id id : slow)
        if (auto s = find(id)) s->hurry();
}

std::shared_ptr<Session> HttpServer::Impl::find(ConnectionSlots::Id id) {
    std::lock_guard lock(mutex);
    const auto it = sessions.find(id);
    return it == sessions.end() ? nullptr : it->second.lock();
}

void HttpServer::Impl::shutdown() {
    if (shutDown) return;
    shutDown = true;
    stopping = true;
    net::post(acceptor.get_executor(), [this] {
        beast::error_code ignored;
        acceptor.close(ignored);
        acceptRetry.cancel();
    });
    {
        std::unique_lock lock(mutex);
        std::vector<std::shared_ptr<Session>> alive;
        for (auto& [raw, weak] : sessions)
            if (auto s = weak.lock()) alive.push_back(std::move(s));
        lock.unlock();
        for (auto& s : alive) s->closeIfIdle();
        alive.clear();  // outside the lock: the last owner's destructor takes it
        lock.lock();
        ended.wait_for(lock, std::chrono::milliseconds(limits.drainMs),
                       [&] { return sessions.empty(); });
    }
    busy.reset();
    ioc.stop();
    for (std::thread& t : ioThreads) t.join();
    ioThreads.clear();
    workers.join();
}

const char* statusText(int status) {
    switch (status) {
        case 200:
            return "OK";
        case 400:
            return "Bad Request";
        case 403:
            return "Forbidden";
        case 404:
            return "Not Found";
        case 405:
            return "Method Not Allowed";
        case 408:
            return "Request Timeout";
        case 411:
            return "Length Required";
        case 413:
            return "Content Too Large";
        case 415:
            return "Unsupported Media Type";
        case 422:
            return "Unprocessable Content";
        case 429:
            return "Too Many Requests";
        case 431:
            return "Request Header Fields Too Large";
        case 500:
            return "Internal Server Error";
        case 501:
            return "Not Implemented";
        case 503:
            return "Service Unavailable";
        default:
            return "Unknown";
    }
}

HttpServer::HttpServer(Handler handler, ServerLimits limits, Log log, Quick quick, Later later)
    : impl_(std::make_unique<Impl>(std::move(handler), limits, std::move(log), std::move(quick),
                                   std::move(later))) {}

boost::asio::any_io_executor HttpServer::executor() {
    return impl_->ioc.get_executor();
}

const ServerLimits& HttpServer::limits() const {
    return impl_->limits;
}

HttpServer::~HttpServer() {
    stop();
}

bool HttpServer::start(const std::string& listen, std::string& error) {
    std::string why;
    const auto parsed = parseListenAddress(listen, why);
    if (!parsed) {
        error = "the listening address " + why;
        return false;
    }
    const tcp::endpoint endpoint = *parsed;
    beast::error_code ec;
    auto& acceptor = impl_->acceptor;
    acceptor.open(endpoint.protocol(), ec);
    if (!ec) acceptor.set_option(net::socket_base::reuse_address(true), ec);
    if (!ec) acceptor.bind(endpoint, ec);
    if (!ec) acceptor.listen(net::socket_base::max_listen_connections, ec);
    // Accepts beyond the first of a turn find an empty queue at once rather than wait for it.
    if (!ec) acceptor.non_blocking(true, ec);
    if (ec) {
        error = "cannot listen on " + listen + ": " + ec.message();
        beast::error_code ignored;
        acceptor.close(ignored);
        return false;
    }
    port_ = acceptor.local_endpoint().port();
    impl_->accept();
    for (int i = 0; i < std::max(impl_->limits.ioThreads, 1); ++i) {
        impl_->ioThreads.emplace_back([impl = impl_.get()] {
            for (;;) {
                try {
                    impl->ioc.run();
                    return;
                } catch (const std::exception&) {
                    // A handler's failure ends its connection, not the server.
                }
            }
        });
    }
    return true;
}

void HttpServer::stop() {
    if (impl_ && !impl_->ioThreads.empty()) impl_->shutdown();
}

}  // namespace scores
