// The score server under a mixed load on loopback: clients on kept connections send friends'
// requests, uploads and uploads with a forged token, as fast as answers come, while a local
// stand-in plays the network's token check. Prints requests/s, the latency's p50, p99 and max,
// and the errors (a failed connection or an answer other than the one the request calls for), then
// reads the database back: every accepted upload must be there and no refused one. Run again with
// idle sockets held open beside the clients. A figure to read, not a test: it asserts nothing.
//
//   bench_score_server [--requests N] [--clients N] [--postgres URL]
//
// SQLite always; PostgreSQL too when --postgres or KALVORIN_TEST_POSTGRES_URL names a server (the
// run uses a schema of its own and drops it). Any --benchmark_* flag asks for a brief run.

#include <poll.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <boost/asio/connect.hpp>
#include <boost/asio/ip/tcp.hpp>
#include <boost/beast/core.hpp>
#include <boost/beast/http.hpp>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <optional>
#include <pqxx/pqxx>
#include <random>
#include <string>
#include <thread>
#include <vector>

#include "server/http_server.h"
#include "server/score_service.h"
#include "server/score_store.h"
#include "server/token_verifier.h"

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
scores::HttpResponseOut standInCheck(const scores::HttpRequestIn& r) {
    const auto fields = scores::decodeForm(r.query);
    if (fields && fields->count("access_token")) {
        const std::string& token = fields->at("access_token");
        if (token.rfind("token-of-", 0) == 0)
            return {200, "application/json", "{\"id\":\"" + token.substr(9) + "\"}"};
    }
    return {400, "application/json", "{\"error\":{\"code\":190}}"};
}

struct ClientResult {
    std::vector<double> latencyMs;
    int errors = 0, accepted = 0, refused = 0;
    std::vector<std::pair<int, std::int64_t>> lastAccepted;  // player, points
};

// One client on one kept connection; the players p with p % clients == index are its own, so each
// player's uploads go one after another and the last accepted one is known.
ClientResult runClient(std::uint16_t port, int index, int clients, int requests) {
    ClientResult out;
    std::mt19937 random(unsigned(index + 1));
    std::vector<std::int64_t> last(kPlayers, -1);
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
    for (int i = 0; i < requests; ++i) {
        const int kind = int(random() % 100);
        const int player = int(random() % (kPlayers / clients)) * clients + index;
        http::request<http::string_body> req;
        req.version(11);
        req.method(http::verb::post);
        req.set(http::field::host, "127.0.0.1");
        req.set(http::field::content_type, "application/x-www-form-urlencoded");
        int expected = 200;
        const std::string id = std::to_string(player);
        if (kind < 65) {
            req.target("/k/friends");
            std::string ids;
            for (int f = 0; f < kFriendsPerRequest; ++f)
                ids += (f ? "," : "") + std::to_string(random() % kPlayers);
            req.body() = "fbFacebookIds=" + ids;
        } else {
            req.target("/k/upload");
            const bool forged = kind >= 95;
            expected = forged ? 403 : 200;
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
        out.latencyMs.push_back(
            std::chrono::duration<double, std::milli>(Clock::now() - start).count());
        if (ec || res.result_int() != unsigned(expected)) {
            ++out.errors;
            if (ec) {
                buffer.clear();
                connect();
            }
            continue;
        }
        if (req.target() == "/k/upload") {
            if (expected == 200) {
                ++out.accepted;
                last[size_t(player)] = points;
            } else {
                ++out.refused;
            }
        }
    }
    for (int p = 0; p < kPlayers; ++p)
        if (p % clients == index) out.lastAccepted.emplace_back(p, last[size_t(p)]);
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

void run(const std::string& storeName, const std::string& where, int requests, int clients,
         int idle) {
    scores::HttpServer network(standInCheck);
    std::string error;
    if (!network.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    auto store = scores::openScoreStore(where, 8);
    scores::GraphTokenVerifier verifier(
        "http://127.0.0.1:" + std::to_string(network.port()) + "/me?fields=id", {1000, 2000});
    scores::ServiceLimits limits;
    limits.uploadsPerAddressPerMinute = 0;  // every client here has the one loopback address
    scores::ScoreService service(*store, verifier, "https://pictures.test/", limits);
    // The log line is made as in production and dropped, so that its cost is counted.
    scores::HttpServer server([&](const scores::HttpRequestIn& r) { return service.handle(r); }, {},
                              [](const std::string& line) { (void)line.size(); });
    if (!server.start("127.0.0.1:0", error)) throw std::runtime_error(error);

    std::optional<IdleSockets> idleSockets;
    if (idle > 0) idleSockets.emplace(server.port(), idle);
    std::vector<std::thread> threads;
    std::vector<ClientResult> results(static_cast<size_t>(clients));
    const auto start = Clock::now();
    for (int c = 0; c < clients; ++c)
        threads.emplace_back([&, c] {
            try {
                results[size_t(c)] = runClient(server.port(), c, clients, requests / clients);
            } catch (const std::exception& e) {
                std::fprintf(stderr, "client %d: %s\n", c, e.what());
                results[size_t(c)].errors += requests / clients;
            }
        });
    for (auto& t : threads) t.join();
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    idleSockets.reset();

    std::vector<double> all;
    int errors = 0, accepted = 0, refused = 0, missing = 0, wrong = 0;
    for (const ClientResult& r : results) {
        all.insert(all.end(), r.latencyMs.begin(), r.latencyMs.end());
        errors += r.errors;
        accepted += r.accepted;
        refused += r.refused;
        for (const auto& [player, points] : r.lastAccepted) {
            const auto stored = store->find(std::to_string(player));
            if (points < 0 && stored) ++wrong;
            if (points >= 0 && (!stored || stored->points != points)) ++(stored ? wrong : missing);
        }
    }
    std::sort(all.begin(), all.end());
    auto at = [&](double q) { return all.empty() ? 0.0 : all[size_t(q * double(all.size() - 1))]; };
    std::printf(
        "%-10s idle sockets %2d: %6zu requests, %d clients: %7.0f requests/s  p50 %5.2f ms  "
        "p99 %6.2f ms  max %7.2f ms  errors %d\n"
        "%-10s                  uploads accepted %d, refused %d; database: %d accepted missing, "
        "%d not as last accepted\n",
        storeName.c_str(), idle, all.size(), clients, double(all.size()) / seconds, at(0.5),
        at(0.99), all.empty() ? 0.0 : all.back(), errors, "", accepted, refused, missing, wrong);
    std::fflush(stdout);
}

}  // namespace

int main(int argc, char** argv) {
    int requests = 10'000, clients = 20;
    const char* env = std::getenv("KALVORIN_TEST_POSTGRES_URL");
    std::string postgres = env ? env : "";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (arg == "--requests" && i + 1 < argc) {
            requests = std::max(std::atoi(argv[++i]), 1);
        } else if (arg == "--clients" && i + 1 < argc) {
            clients = std::clamp(std::atoi(argv[++i]), 1, 200);
        } else if (arg == "--postgres" && i + 1 < argc) {
            postgres = argv[++i];
        } else if (arg.rfind("--benchmark_", 0) == 0) {
            requests = 1000;
        } else {
            std::fprintf(stderr,
                         "usage: bench_score_server [--requests N] [--clients N] "
                         "[--postgres URL]\n");
            return 2;
        }
    }
    std::string pattern = std::filesystem::temp_directory_path() / "kalvorin-bench-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern.data());
    try {
        for (int idle : {0, kIdleSockets}) {
            const auto file = dir / ("scores-" + std::to_string(idle) + ".db");
            run("sqlite", file, requests, clients, idle);
        }
        if (!postgres.empty()) {
            const std::string schema = "bench_" + std::to_string(getpid());
            {
                pqxx::connection c(postgres);
                pqxx::nontransaction w(c);
                w.exec("CREATE SCHEMA " + schema);
            }
            const std::string url = postgres +
                                    (postgres.find('?') == std::string::npos ? "?" : "&") +
                                    "options=-csearch_path%3D" + schema;
            for (int idle : {0, kIdleSockets}) {
                {
                    pqxx::connection c(postgres);
                    pqxx::nontransaction w(c);
                    w.exec("DROP TABLE IF EXISTS " + schema + ".players");
                    w.exec("DROP TABLE IF EXISTS " + schema + ".score_schema");
                }
                run("postgresql", url, requests, clients, idle);
            }
            pqxx::connection c(postgres);
            pqxx::nontransaction w(c);
            w.exec("DROP SCHEMA " + schema + " CASCADE");
        } else {
            std::printf("postgresql: not run (no --postgres URL or KALVORIN_TEST_POSTGRES_URL)\n");
        }
    } catch (const std::exception& e) {
        std::fprintf(stderr, "bench_score_server: %s\n", e.what());
        std::filesystem::remove_all(dir);
        return 1;
    }
    std::filesystem::remove_all(dir);
    return 0;
}
