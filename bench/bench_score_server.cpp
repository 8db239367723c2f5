// The score server under a mixed load on loopback, beside a server that does no work, both driven
// by the same clients in the same run: 20 clients on kept connections send friends' requests of
// 50 ids (65 %), uploads with valid tokens (30 %) and uploads with forged ones (5 %) as fast as
// answers come, while 20 idle sockets (half of them stalled in a request's head) stay open and a
// local stand-in plays the network's token check. For each store it prints requests/s, the share
// of the no-work server's requests/s, the latency's p50, p99 and max, and the answers other than
// the ones the requests call for; then it reads the database back: every accepted upload must be
// there. Last, one host floods the built server with as many sockets as it can hold while another
// host's friends' requests are timed (see score_server_flood.h). A figure to read, not a test: it
// asserts nothing.
//
//   bench_score_server [--requests N] [--clients N] [--rounds N] [--distinct-players N]
//   [--postgres URL] [--no-flood | --flood-only]
//
// With --distinct-players N each round also runs the built server as its own process under the
// same mix, where every accepted upload is a new player's (N of them, over 10/3 N requests) and
// friends' requests name the players uploaded so far; it prints the rate of the first and the
// last tenth of the requests, the process's memory (VmRSS at the end, VmHWM) and its processor
// time a request, over the run and over each of those tenths, from /proc. The server is killed
// at the end, and what it answered as stored is read back from the database.
//
// SQLite always; PostgreSQL too when --postgres or KALVORIN_TEST_POSTGRES_URL names a server (the
// run uses a schema of its own and drops it). With several rounds the stores take turns. Any
// --benchmark_* flag asks for a brief run.

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <pqxx/pqxx>
#include <random>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "score_server_flood.h"
#include "server/score_server.h"
#include "server/score_service.h"
#include "server/score_store.h"
#include "server/token_verifier.h"
#include "support/server_process.h"

namespace {

namespace beast = boost::beast;
namespace http = beast::http;
namespace net = boost::asio;
using tcp = net::ip::tcp;
using Clock = std::chrono::steady_clock;

constexpr int kPlayers = 2000;
constexpr int kFriendsPerRequest = 50;
constexpr int kIdleSockets = 20;

// The network's check, played locally: "token-of-<id>" belongs to <id>; any other is refused.
// A thread per connection, each blocked in its read: a check costs the stand-in no more than the
// network's own round trip would, so that what the checks cost is the server's share.
class StandInNetwork {
  public:
    StandInNetwork() : acceptor_(ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
        accepting_ = std::thread([this] {
            for (;;) {
                beast::error_code ec;
                tcp::socket s(ioc_);
                acceptor_.accept(s, ec);
                if (ec || stopping_) return;
                std::lock_guard lock(mutex_);
                sockets_.push_back(std::make_shared<tcp::socket>(std::move(s)));
                threads_.emplace_back([s = sockets_.back()] { serve(*s); });
            }
        });
    }
    ~StandInNetwork() {
        stopping_ = true;
        beast::error_code ignored;
        // Wakes the accept: a connection of its own.
        tcp::socket poke(ioc_);
        poke.connect(acceptor_.local_endpoint(), ignored);
        accepting_.join();
        std::lock_guard lock(mutex_);
        for (auto& s : sockets_) s->shutdown(tcp::socket::shutdown_both, ignored);
        for (auto& t : threads_) t.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  private:
    static void serve(tcp::socket& socket) {
        socket.set_option(tcp::no_delay(true));
        beast::flat_buffer buffer;
        for (;;) {
            http::request<http::string_body> req;
            beast::error_code ec;
            http::read(socket, buffer, req, ec);
            if (ec) return;
            const std::string target(req.target());
            const auto fields = scores::decodeForm(target.substr(target.find('?') + 1));
            http::response<http::string_body> res{http::status::bad_request, req.version()};
            res.set(http::field::content_type, "application/json");
            res.body() = "{\"error\":{\"code\":190}}";
            if (fields && fields->count("access_token")) {
                const std::string& token = fields->at("access_token");
                if (token.rfind("token-of-", 0) == 0) {
                    res.result(http::status::ok);
                    res.body() = "{\"id\":\"" + token.substr(9) + "\"}";
                }
            }
            res.keep_alive(req.keep_alive());
            res.prepare_payload();
            http::write(socket, res, ec);
            if (ec || !req.keep_alive()) return;
        }
    }

    net::io_context ioc_;
    tcp::acceptor acceptor_;
    std::atomic<bool> stopping_{false};
    std::thread accepting_;
    std::mutex mutex_;
    std::vector<std::shared_ptr<tcp::socket>> sockets_;
    std::vector<std::thread> threads_;
};

// The least a server can do over HTTP: reads each request whole and answers 200 with a line, on
// as many threads as there are cores. What the score server reaches is measured against it.
class NoWorkServer {
  public:
    NoWorkServer() : acceptor_(ioc_, tcp::endpoint(net::ip::make_address("127.0.0.1"), 0)) {
        accept();
        for (unsigned i = 0; i < std::max(std::thread::hardware_concurrency(), 1u); ++i)
            threads_.emplace_back([this] { ioc_.run(); });
    }
    ~NoWorkServer() {
        ioc_.stop();
        for (auto& t : threads_) t.join();
    }
    std::uint16_t port() const { return acceptor_.local_endpoint().port(); }

  private:
    struct Session : std::enable_shared_from_this<Session> {
        explicit Session(tcp::socket s) : stream(std::move(s)) {
            stream.socket().set_option(tcp::no_delay(true));
        }
        void read() {
            request = {};
            http::async_read(stream, buffer, request,
                             [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                 if (!ec) self->answer();
                             });
        }
        void answer() {
            response = {http::status::ok, request.version()};
            response.set(http::field::content_type, "text/plain");
            response.body() = "ok\n";
            response.keep_alive(request.keep_alive());
            response.prepare_payload();
            http::async_write(stream, response,
                              [self = shared_from_this()](beast::error_code ec, std::size_t) {
                                  if (!ec && self->response.keep_alive()) self->read();
                              });
        }
        beast::tcp_stream stream;
        beast::flat_buffer buffer;
        http::request<http::string_body> request;
        http::response<http::string_body> response;
    };
    void accept() {
        acceptor_.async_accept([this](beast::error_code ec, tcp::socket s) {
            if (ec) return;
            std::make_shared<Session>(std::move(s))->read();
            accept();
        });
    }
    net::io_context ioc_;
    tcp::acceptor acceptor_;
    std::vector<std::thread> threads_;
};

struct ClientResult {
    std::vector<double> latencyMs, friendsMs, uploadsMs;
    std::map<std::string, int> unexpected;  // "status 503", "connection: ...", by count
    int accepted = 0, refused = 0;
    std::vector<std::pair<int, std::int64_t>> lastAccepted;  // player, points
    // Requests per second over this client's first and last tenth of its requests.
    double firstTenthRate = 0, lastTenthRate = 0;
};

// Who the requests name. With `distinctPlayers` off, 2,000 players upload again and again; with
// it, every accepted upload is a new player's and friends' requests name players uploaded so far,
// so that the table grows all through the run.
struct Load {
    int requests, clients;
    bool distinctPlayers = false;
    std::atomic<std::int64_t>* answered = nullptr;  // counts the answers, when given
};

// One client on one kept connection; the players p with p % clients == index are its own, so each
// player's uploads go one after another and the last accepted one is known. Against the no-work
// server every answer is 200.
ClientResult runClient(std::uint16_t port, int index, const Load& load, int requests, bool noWork) {
    const int clients = load.clients;
    ClientResult out;
    std::mt19937 random(unsigned(index + 1));
    std::vector<std::int64_t> last;  // by the player's number among this client's own
    if (!load.distinctPlayers) last.assign(size_t(kPlayers / clients), -1);
    net::io_context ioc;
    std::optional<beast::tcp_stream> stream;
    beast::flat_buffer buffer;
    auto connect = [&] {
        stream.emplace(ioc);
        stream->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port));
        stream->socket().set_option(tcp::no_delay(true));
    };
    connect();
    std::int64_t points = 1;
    out.latencyMs.reserve(size_t(requests));
    const int tenth = std::max(requests / 10, 1);
    const auto begun = Clock::now();
    Clock::time_point firstTenthEnd = begun, lastTenthBegin = begun;
    for (int i = 0; i < requests; ++i) {
        if (i == requests - tenth) lastTenthBegin = Clock::now();
        const int kind = int(random() % 100);
        const bool upload = kind >= 65, forged = kind >= 95;
        // The player's number among this client's own, and the players there are so far.
        int own, known;
        if (load.distinctPlayers) {
            if (upload && !forged) last.push_back(-1);
            own = std::max(int(last.size()) - 1, 0);
            known = std::max(int(last.size()) * clients, kFriendsPerRequest);
        } else {
            own = int(random() % (kPlayers / clients));
            known = kPlayers;
        }
        const int player = own * clients + index;
        http::request<http::string_body> req;
        req.version(11);
        req.method(http::verb::post);
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/x-www-form-urlencoded");
        int expected = 200;
        const std::string id = std::to_string(player);
        if (!upload) {
            req.target("/k/friends");
            std::string ids;
            for (int f = 0; f < kFriendsPerRequest; ++f)
                ids += (f ? "," : "") + std::to_string(random() % unsigned(known));
            req.body() = "fbFacebookIds=" + ids;
        } else {
            req.target("/k/upload");
            if (forged && !noWork) expected = 403;
            // A forged upload claims the most there is, which no honest one here sends.
            const std::int64_t claim = forged ? scores::mostPointsAPlayerCanHold() : ++points;
            req.body() = "fbId=" + id + "&fbUsername=Player+" + id +
                         "&fbPoints=" + std::to_string(claim) +
                         "&fbEmail=p%40example.test&fbLocation=de_DE" +
                         "&fbGender=female&fbToken=" + (forged ? "forged" : "token-of-" + id);
        }
        req.prepare_payload();
        const auto start = Clock::now();
        http::response<http::string_body> res;
        beast::error_code ec;
        http::write(*stream, req, ec);
        if (!ec) http::read(*stream, buffer, res, ec);
        const auto end = Clock::now();
        if (i == tenth - 1) firstTenthEnd = end;
        if (load.answered) ++*load.answered;
        const double ms = std::chrono::duration<double, std::milli>(end - start).count();
        out.latencyMs.push_back(ms);
        (upload ? out.uploadsMs : out.friendsMs).push_back(ms);
        if (ec || res.result_int() != unsigned(expected)) {
            ++out.unexpected[ec ? "connection: " + ec.message()
                                : "status " + std::to_string(res.result_int())];
            if (ec) {
                buffer.clear();
                connect();
            }
            continue;
        }
        if (upload && !noWork) {
            if (expected == 200) {
                ++out.accepted;
                last[size_t(own)] = points;
            } else {
                ++out.refused;
            }
        }
    }
    const auto seconds = [](Clock::duration d) { return std::chrono::duration<double>(d).count(); };
    out.firstTenthRate = tenth / seconds(firstTenthEnd - begun);
    out.lastTenthRate = tenth / seconds(Clock::now() - lastTenthBegin);
    for (size_t own = 0; own < last.size(); ++own)
        out.lastAccepted.emplace_back(int(own) * clients + index, last[own]);
    return out;
}

// Sockets that hold a connection open and send nothing, or half a request, for the whole run;
// when the server closes one at its deadline, another takes its place.
class IdleSockets {
  public:
    IdleSockets(std::uint16_t port, int count) : port_(port) {
        for (int i = 0; i < count; ++i) sockets_.push_back(open(i));
        thread_ = std::thread([this] {
            while (!stop_) {
                for (size_t i = 0; i < sockets_.size(); ++i) {
                    pollfd p{sockets_[i]->native_handle(), POLLIN, 0};
                    if (::poll(&p, 1, 0) > 0) sockets_[i] = open(int(i));
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(50));
            }
        });
    }
    ~IdleSockets() {
        stop_ = true;
        thread_.join();
    }

  private:
    std::unique_ptr<tcp::socket> open(int i) {
        auto s = std::make_unique<tcp::socket>(ioc_);
        s->connect(tcp::endpoint(net::ip::make_address("127.0.0.1"), port_));
        if (i % 2)
            net::write(*s, net::buffer(std::string("POST /k/friends HTTP/1.1\r\nHost: x\r\n")));
        return s;
    }
    net::io_context ioc_;
    std::uint16_t port_;
    std::vector<std::unique_ptr<tcp::socket>> sockets_;
    std::atomic<bool> stop_{false};
    std::thread thread_;
};

struct Figures {
    double perSecond = 0, p50 = 0, p99 = 0, max = 0, friendsP50 = 0, uploadsP50 = 0;
    double firstTenthRate = 0, lastTenthRate = 0;  // summed over the clients
    std::map<std::string, int> unexpected;
    int accepted = 0, refused = 0, missing = 0, wrong = 0;
    std::vector<std::pair<int, std::int64_t>> lastAccepted;  // player, points (-1: none)
};

// The clients against the server on `port`, with the idle sockets beside them.
Figures drive(std::uint16_t port, const Load& load, bool noWork) {
    IdleSockets idle(port, kIdleSockets);
    std::vector<std::thread> threads;
    std::vector<ClientResult> results(static_cast<size_t>(load.clients));
    const int each = std::max(load.requests / load.clients, 1);
    const auto start = Clock::now();
    for (int c = 0; c < load.clients; ++c)
        threads.emplace_back([&, c] {
            try {
                results[size_t(c)] = runClient(port, c, load, each, noWork);
            } catch (const std::exception& e) {
                results[size_t(c)].unexpected[std::string("client: ") + e.what()] += each;
            }
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();

    Figures f;
    std::vector<double> all, friends, uploads;
    for (const ClientResult& r : results) {
        all.insert(all.end(), r.latencyMs.begin(), r.latencyMs.end());
        friends.insert(friends.end(), r.friendsMs.begin(), r.friendsMs.end());
        uploads.insert(uploads.end(), r.uploadsMs.begin(), r.uploadsMs.end());
        for (const auto& [what, n] : r.unexpected) f.unexpected[what] += n;
        f.accepted += r.accepted;
        f.refused += r.refused;
        f.firstTenthRate += r.firstTenthRate;
        f.lastTenthRate += r.lastTenthRate;
        f.lastAccepted.insert(f.lastAccepted.end(), r.lastAccepted.begin(), r.lastAccepted.end());
    }
    auto at = [](std::vector<double>& v, double q) {
        if (v.empty()) return 0.0;
        std::sort(v.begin(), v.end());
        return v[size_t(q * double(v.size() - 1))];
    };
    f.perSecond = double(all.size()) / seconds;
    f.p50 = at(all, 0.5);
    f.p99 = at(all, 0.99);
    f.max = at(all, 1.0);
    f.friendsP50 = at(friends, 0.5);
    f.uploadsP50 = at(uploads, 0.5);
    return f;
}

// What the clients were told was accepted, read back from the store, a friends' list at a time.
void readBack(scores::ScoreStore& store, Figures& f) {
    constexpr size_t kBatch = 1000;
    for (size_t from = 0; from < f.lastAccepted.size(); from += kBatch) {
        const size_t to = std::min(from + kBatch, f.lastAccepted.size());
        std::vector<std::string> ids;
        for (size_t i = from; i < to; ++i) ids.push_back(std::to_string(f.lastAccepted[i].first));
        std::map<std::string, std::int64_t> stored;
        for (const scores::Player& p : store.friends(ids)) stored[p.id] = p.points;
        for (size_t i = from; i < to; ++i) {
            const auto found = stored.find(ids[i - from]);
            const std::int64_t points = f.lastAccepted[i].second;
            if (points < 0 && found != stored.end()) ++f.wrong;
            if (points >= 0 && (found == stored.end() || found->second != points))
                ++(found != stored.end() ? f.wrong : f.missing);
        }
    }
}

// The no-work server's requests per second under the same clients.
Figures noWorkFigures(const Load& load) {
    NoWorkServer noWork;
    return drive(noWork.port(), load, true);
}

std::string unexpectedText(const std::map<std::string, int>& unexpected) {
    std::string text;
    for (const auto& [what, n] : unexpected)
        text += (text.empty() ? "" : ", ") + std::to_string(n) + " " + what;
    return text.empty() ? "none" : text;
}

// The lines every run prints below its first: latencies, answers, what was read back.
void printDetails(const Figures& f, const Figures& baseline) {
    std::printf(
        "%-10s p50 %5.2f ms  p99 %5.2f ms  max %6.2f ms; p50 of friends' requests %.2f ms, of "
        "uploads %.2f ms; unexpected answers: %s\n"
        "%-10s uploads accepted %d, refused %d; read back: %d accepted missing, %d not as last "
        "accepted\n",
        "", f.p50, f.p99, f.max, f.friendsP50, f.uploadsP50, unexpectedText(f.unexpected).c_str(),
        "", f.accepted, f.refused, f.missing, f.wrong);
    if (!baseline.unexpected.empty())
        std::printf("%-10s no-work server's unexpected answers: %s\n", "",
                    unexpectedText(baseline.unexpected).c_str());
    std::fflush(stdout);
}

void measure(const std::string& storeName, const std::string& where, const Load& load) {
    const Figures baseline = noWorkFigures(load);
    StandInNetwork network;
    std::string error;
    auto store = scores::openScoreStore(where, 8);  // the server's default PostgreSQL pool
    scores::GraphTokenVerifier verifier(
        "http://127.0.0.1:" + std::to_string(network.port()) + "/me?fields=id", {1000, 2000});
    scores::ServiceLimits limits;
    limits.uploadsPerAddressPerMinute = 0;  // every client here has the one loopback address
    limits.uploadsPerIdPerMinute = 0;       // and each player uploads many times a minute
    scores::ScoreService scoreService(*store, verifier, "https://pictures.test/", limits);
    // The log line is made as in production and dropped, so that its cost is counted.
    scores::ScoreServer server(*store, scoreService, {},
                               [](const std::string& line) { (void)line.size(); });
    if (!server.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    Figures f = drive(server.port(), load, false);
    readBack(*store, f);
    std::printf(
        "%-10s %d clients + %d idle sockets, %d requests: %7.0f requests/s, no-work server "
        "%7.0f: ratio %.3f\n",
        storeName.c_str(), load.clients, kIdleSockets, load.requests, f.perSecond,
        baseline.perSecond, f.perSecond / baseline.perSecond);
    printDetails(f, baseline);
}

// A figure of /proc/PID/status in MB ("VmRSS", "VmHWM"), or -1.
double statusMegabytes(pid_t pid, const std::string& field) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind(field + ":", 0) == 0) return std::stod(line.substr(field.size() + 1)) / 1024;
    return -1;
}

// The processor time the process has used so far, user and system, in seconds.
double processorSeconds(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // The fields after the command's name, which is in parentheses and may hold spaces.
    std::istringstream fields(text.substr(text.rfind(')') + 2));
    std::string field;
    double ticks = 0;
    for (int i = 3; i <= 15 && fields >> field; ++i)
        if (i >= 14) ticks += std::stod(field);  // utime, stime
    return ticks / double(sysconf(_SC_CLK_TCK));
}

// A process's processor time against the answers given so far, taken ten times a second.
class ProcessorTimeline {
  public:
    ProcessorTimeline(pid_t pid, const std::atomic<std::int64_t>& answered)
        : pid_(pid), answered_(answered) {
        take();
        thread_ = std::thread([this] {
            while (!stopping_) {
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
                take();
            }
        });
    }
    ~ProcessorTimeline() { stop(); }
    void stop() {
        if (!thread_.joinable()) return;
        stopping_ = true;
        thread_.join();
        take();
    }
    // Microseconds per answer from the last sample at or before answer `from` to the first at
    // or past answer `to`; only once stopped.
    double perAnswerUs(std::int64_t from, std::int64_t to) const {
        const auto byAnswers = [](std::int64_t n, const auto& s) { return n < s.first; };
        const auto a =
            std::prev(std::upper_bound(samples_.begin(), samples_.end(), from, byAnswers));
        const auto b = std::lower_bound(samples_.begin(), samples_.end(), to,
                                        [](const auto& s, std::int64_t n) { return s.first < n; });
        if (b == samples_.end() || b->first <= a->first) return 0;
        return (b->second - a->second) * 1e6 / double(b->first - a->first);
    }

  private:
    void take() { samples_.emplace_back(answered_.load(), processorSeconds(pid_)); }

    pid_t pid_;
    const std::atomic<std::int64_t>& answered_;
    std::vector<std::pair<std::int64_t, double>> samples_;  // answers, processor seconds
    std::atomic<bool> stopping_{false};
    std::thread thread_;
};

// The built server, as its own process, under the distinct players' load: whether the rate holds
// as the table grows, and what memory the process holds at the end and held at most.
void measureGrowing(const std::string& storeName, const std::string& where, const Load& load) {
    const Figures baseline = noWorkFigures(load);
    StandInNetwork network;
    Figures f;
    double residentMb = 0, peakMb = 0, processorMs = 0, firstTenthUs = 0, lastTenthUs = 0;
    {
        ServerProcess server(
            {"--listen", "127.0.0.1:0", "--db", where, "--quiet", "--verify-url",
             "http://127.0.0.1:" + std::to_string(network.port()) + "/me?fields=id",
             "--uploads-per-id", "0", "--uploads-per-address", "0"});
        if (server.port() <= 0)
            throw std::runtime_error("the server did not start: " + server.errors());
        std::atomic<std::int64_t> answered{0};
        Load counted = load;
        counted.answered = &answered;
        {
            ProcessorTimeline timeline(server.pid(), answered);
            f = drive(std::uint16_t(server.port()), counted, false);
            timeline.stop();
            const std::int64_t tenth = answered / 10;
            firstTenthUs = timeline.perAnswerUs(0, tenth);
            lastTenthUs = timeline.perAnswerUs(answered - tenth, answered);
        }
        residentMb = statusMegabytes(server.pid(), "VmRSS");
        peakMb = statusMegabytes(server.pid(), "VmHWM");
        processorMs = processorSeconds(server.pid()) * 1000;
    }  // killed: what was answered as stored must be there all the same
    readBack(*scores::openScoreStore(where, 8), f);
    std::printf(
        "%-10s %d distinct players, %d clients + %d idle sockets, %d requests: %7.0f requests/s, "
        "no-work server %7.0f: ratio %.3f\n"
        "%-10s first tenth of the requests %7.0f requests/s, last tenth %7.0f: ratio %.3f; "
        "server's memory at the end %.1f MB, at most %.1f MB\n"
        "%-10s server's processor time a request: %.0f us, over the first tenth %.0f us, over the "
        "last tenth %.0f us\n",
        storeName.c_str(), f.accepted, load.clients, kIdleSockets, load.requests, f.perSecond,
        baseline.perSecond, f.perSecond / baseline.perSecond, "", f.firstTenthRate, f.lastTenthRate,
        f.lastTenthRate / f.firstTenthRate, residentMb, peakMb, "",
        processorMs * 1000 / load.requests, firstTenthUs, lastTenthUs);
    printDetails(f, baseline);
}

// A schema of the run's own on the PostgreSQL server, dropped at the end.
class PostgresSchema {
  public:
    explicit PostgresSchema(std::string server)
        : server_(std::move(server)), name_("bench_" + std::to_string(getpid())) {
        pqxx::connection c(server_);
        pqxx::nontransaction w(c);
        w.exec("CREATE SCHEMA " + name_);
        fsync_ = w.exec("SHOW fsync")[0][0].as<std::string>();
        synchronousCommit_ = w.exec("SHOW synchronous_commit")[0][0].as<std::string>();
    }
    ~PostgresSchema() {
        try {
            pqxx::connection c(server_);
            pqxx::nontransaction w(c);
            w.exec("DROP SCHEMA " + name_ + " CASCADE");
        } catch (const std::exception& e) {
            std::fprintf(stderr, "bench_score_server: schema %s stays: %s\n", name_.c_str(),
                         e.what());
        }
    }
    // An empty store for the next round.
    std::string fresh() {
        pqxx::connection c(server_);
        pqxx::nontransaction w(c);
        w.exec("DROP TABLE IF EXISTS " + name_ + ".players");
        w.exec("DROP TABLE IF EXISTS " + name_ + ".score_schema");
        return server_ + (server_.find('?') == std::string::npos ? "?" : "&") +
               "options=-csearch_path%3D" + name_;
    }
    std::string label() const {
        return "postgresql (fsync " + fsync_ + ", synchronous_commit " + synchronousCommit_ + ")";
    }

  private:
    std::string server_, name_, fsync_, synchronousCommit_;
};

}  // namespace

int main(int argc, char** argv) {
    // Long enough for the steady state: past the first few thousand requests every player is in
    // the table and has had their token checked once.
    Load load{100'000, 20};
    int rounds = 1, floodRequests = 20'000, distinctPlayers = 0;
    bool onlyFlood = false;
    auto floodHead = std::chrono::milliseconds(3000);
    const char* env = std::getenv("KALVORIN_TEST_POSTGRES_URL");
    std::string postgres = env ? env : "";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--requests" && i + 1 < argc) {
            load.requests = std::max(std::atoi(argv[++i]), 1);
        } else if (arg == "--clients" && i + 1 < argc) {
            load.clients = std::clamp(std::atoi(argv[++i]), 1, 200);
        } else if (arg == "--rounds" && i + 1 < argc) {
            rounds = std::clamp(std::atoi(argv[++i]), 1, 20);
        } else if (arg == "--distinct-players" && i + 1 < argc) {
            distinctPlayers = std::clamp(std::atoi(argv[++i]), 0, 10'000'000);
        } else if (arg == "--postgres" && i + 1 < argc) {
            postgres = argv[++i];
        } else if (arg == "--no-flood") {
            floodRequests = 0;
        } else if (arg == "--flood-only") {
            onlyFlood = true;
        } else if (arg.rfind("--benchmark_", 0) == 0) {
            load.requests = 1000;
            rounds = 1;
            distinctPlayers = 300;
            floodRequests = 200;
            floodHead = std::chrono::milliseconds(300);
        } else {
            std::fprintf(stderr,
                         "usage: bench_score_server [--requests N] [--clients N] [--rounds N] "
                         "[--distinct-players N] [--postgres URL] [--no-flood | --flood-only]\n");
            return 2;
        }
    }
    std::string pattern = std::filesystem::temp_directory_path() / "kalvorin-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern.data());
    int status = 0;
    try {
        std::optional<PostgresSchema> schema;
        if (!postgres.empty()) schema.emplace(postgres);
        for (int round = 1; round <= rounds && !onlyFlood; ++round) {
            std::printf("round %d of %d\n", round, rounds);
            measure("sqlite", dir / ("scores-" + std::to_string(round) + ".db"), load);
            if (schema) measure(schema->label(), schema->fresh(), load);
            if (distinctPlayers == 0) continue;
            // Three in ten requests are uploads with a valid token, each a new player's.
            const Load growing{int(std::int64_t(distinctPlayers) * 10 / 3), load.clients, true};
            measureGrowing("sqlite", dir / ("growing-" + std::to_string(round) + ".db"), growing);
            if (schema) measureGrowing(schema->label(), schema->fresh(), growing);
        }
        if (!schema && !onlyFlood)
            std::printf("postgresql: not run (no --postgres URL or KALVORIN_TEST_POSTGRES_URL)\n");
        if (floodRequests > 0) flood::measure(dir / "flood.db", floodRequests, floodHead);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_score_server: %s\n", e.what());
        status = 1;
    }
    std::filesystem::remove_all(dir);
    return status;
}
