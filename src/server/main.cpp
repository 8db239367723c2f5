// kalvorin-score-server: keeps each player's total under the social-network id and answers the
// scores of a list of friends. An upload is stored only when the social network confirms that the
// access token sent with it belongs to that id. Listens on 127.0.0.1 unless told otherwise; put a
// TLS-terminating proxy in front of it to serve players over https.

#include <curl/curl.h>

#include <CLI/CLI.hpp>
#include <charconv>
#include <cmath>
#include <cstdlib>
#include <iostream>
#include <limits>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "runtime/command_line_mistakes.h"
#include "runtime/http/web_address.h"
#include "server/address_group.h"
#include "server/http_server.h"
#include "server/listen_address.h"
#include "server/score_server.h"
#include "server/score_service.h"
#include "server/score_store.h"
#include "server/stop_signals.h"
#include "server/token_verifier.h"

#ifndef KALVORIN_VERSION
#define KALVORIN_VERSION "unknown"
#endif

namespace {

// The network's own answer to "whose token is this": the id of the token's player.
constexpr const char* kDefaultVerifyUrl = "https://graph.facebook.com/me?fields=id";

// The counts and times: a whole number from `least` to `most`; else a plain line of what it takes.
CLI::Validator wholeNumber(int least, int most = std::numeric_limits<int>::max()) {
    return CLI::Validator(
        [least, most](std::string& value) -> std::string {
            long long n = 0;
            const char* end = value.data() + value.size();
            const auto [stop, ec] = std::from_chars(value.data(), end, n);
            if (ec == std::errc() && stop == end && n >= least && n <= most) return {};
            return "takes a whole number from " + std::to_string(least) + " to " +
                   std::to_string(most) + ", got \"" + value + "\"";
        },
        "", "");
}

// What --help says of a count's range, as the refusal says it.
std::string fromTo(int least, int most = std::numeric_limits<int>::max()) {
    return "from " + std::to_string(least) + " to " + std::to_string(most);
}

// The rates: a number of zero or more, fractions allowed.
CLI::Validator rate() {
    return CLI::Validator(
        [](std::string& value) -> std::string {
            char* stop = nullptr;
            const double n = std::strtod(value.c_str(), &stop);
            if (!value.empty() && *stop == '\0' && std::isfinite(n) && n >= 0) return {};
            return "takes a number of 0 or more, got \"" + value + "\"";
        },
        "", "");
}

// A mistake on the command line, as one line for the operator's log: exit status 2.
int refuse(const std::string& why) {
    std::string line = why;
    for (char& c : line)
        if (c == '\n') c = ' ';
    std::cerr << "kalvorin-score-server: " << line << " (--help lists the options)\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    // First of all: a stop asked for from here on is held until the thread that hears it runs,
    // and every thread started later inherits the block (see StopSignals).
    scores::StopSignals::block();
    std::string listen = "127.0.0.1:8080", db = "scores.db",
                pictureBase = "https://graph.facebook.com/", verifyUrl = kDefaultVerifyUrl;
    scores::ServiceLimits service;
    scores::ServerLimits server;
    int tokenMemorySeconds = int(service.tokenMemory.count()), dbConnections = 8;
    bool quiet = false;
    constexpr int kMostWorkers = scores::ServerLimits::kMostWorkerThreads;
    constexpr int kMostDbConnections = scores::kMostDatabaseConnections;

    CLI::App app{
        "The game's score server. The verifier is asked the --verify-url with access_token=TOKEN "
        "added to its query and must answer a JSON object whose \"id\" is the uploaded fbId."};
    // A repeated option is told below, by name; so is a word the server does not know, so that
    // "--help --bogus" is a mistake too.
    app.option_defaults()->multi_option_policy(CLI::MultiOptionPolicy::Throw);
    app.allow_extras();
    app.set_version_flag("--version", std::string("kalvorin-score-server ") + KALVORIN_VERSION);
    app.add_option("--listen", listen, "ADDR:PORT to listen on (port 0: one the system chooses)")
        ->capture_default_str()
        ->check(CLI::Validator(
            [](std::string& value) {
                std::string why;
                return scores::parseListenAddress(value, why) ? std::string() : why;
            },
            "", ""));
    app.add_option("--db", db, "SQLite file, or postgresql://... for a PostgreSQL database")
        ->capture_default_str();
    app.add_option("--picture-base", pictureBase,
                   "prefix of the players' picture addresses (http:// or https://)")
        ->capture_default_str();
    app.add_option("--verify-url", verifyUrl, "the network's token check (http:// or https://)")
        ->capture_default_str();
    app.add_option("--token-memory", tokenMemorySeconds,
                   "seconds a confirmed token is believed without asking again, " + fromTo(0) +
                       " (0: always ask)")
        ->capture_default_str()
        ->check(wholeNumber(0));
    app.add_option("--uploads-per-id", service.uploadsPerIdPerMinute,
                   "stored uploads per id and minute, 0 or more (0: no limit)")
        ->capture_default_str()
        ->check(rate());
    app.add_option("--uploads-per-address", service.uploadsPerAddressPerMinute,
                   "uploads per client address and minute, 0 or more (0: no limit)")
        ->capture_default_str()
        ->check(rate());
    app.add_option("--trusted-proxy", service.trustedProxy,
                   "IP address of the proxy in front, whose X-Forwarded-For names the client")
        ->check(CLI::Validator(
            [](std::string& value) -> std::string {
                if (!scores::canonicalAddress(value).empty()) return {};
                return "takes an IPv4 or IPv6 address, got \"" + value + "\"";
            },
            "", ""));
    app.add_option("--db-connections", dbConnections,
                   "PostgreSQL connections for reads, " + fromTo(1, kMostDbConnections) +
                       " (uploads take up to 3 more)")
        ->capture_default_str()
        ->check(wholeNumber(1, kMostDbConnections));
    app.add_option("--workers", server.workerThreads,
                   "threads that run the requests that wait, " + fromTo(0, kMostWorkers) +
                       " (0: one per core)")
        ->capture_default_str()
        ->check(wholeNumber(0, kMostWorkers));
    app.add_option("--max-connections", server.maxConnections,
                   "open connections at most, " + fromTo(0) +
                       " (0: as many as the descriptor limit allows)")
        ->capture_default_str()
        ->check(wholeNumber(0));
    app.add_option("--connections-per-address", server.maxConnectionsPerAddress,
                   "open connections per IPv4 address, IPv6 /64 or /48, " + fromTo(0) +
                       " (0: a sixteenth of the most)")
        ->capture_default_str()
        ->check(wholeNumber(0));
    app.add_option("--drain-ms", server.drainMs,
                   "on SIGTERM, how long requests in flight may take to finish, " + fromTo(0) +
                       " (a second SIGTERM ends them at once)")
        ->capture_default_str()
        ->check(wholeNumber(0));
    app.add_flag("--quiet", quiet, "no line per request on standard error");
    try {
        app.parse(argc, argv);
    } catch (const CLI::CallForHelp&) {
        if (auto why = rt::unexpectedWord(app)) return refuse(*why);
        std::cout << app.help();
        return 0;
    } catch (const CLI::CallForVersion& e) {
        if (auto why = rt::unexpectedWord(app)) return refuse(*why);
        std::cout << e.what() << '\n';
        return 0;
    } catch (const CLI::ParseError& e) {
        return refuse(rt::plainParseError(e, app));
    }
    if (auto why = rt::repeatedOption(app)) return refuse(*why);
    if (auto why = rt::unexpectedWord(app)) return refuse(*why);
    // SQLite takes an empty name for a temporary database, which would lose every score at exit.
    if (db.empty()) return refuse("--db wants an SQLite file or a postgresql:// address, not \"\"");
    if (!rt::isFetchableAddress(pictureBase))
        return refuse("--picture-base wants an http:// or https:// address, not \"" + pictureBase +
                      "\"");
    // Not echoed: the check's address may carry the application's secret.
    if (!rt::isFetchableAddress(verifyUrl))
        return refuse("--verify-url wants an http:// or https:// address");
    service.tokenMemory = std::chrono::seconds(tokenMemorySeconds);
    // Behind a proxy every player's connection comes from the proxy's address: it holds no share
    // of its own, only the server's total.
    server.unsharedAddress = service.trustedProxy;
    // The game's largest friends' list fits; uploads are far smaller.
    server.maxBodyBytes = scores::largestFriendsRequestBytes();

    // From here on a SIGTERM is heard at once, whatever the server is doing.
    scores::StopSignals stopSignals;
    curl_global_init(CURL_GLOBAL_DEFAULT);

    std::mutex logMutex;
    auto log = [&](const std::string& line) {
        std::lock_guard lock(logMutex);
        std::cerr << line << '\n';
    };
    int status = 0;
    try {
        auto store = scores::openScoreStore(db, dbConnections);
        scores::GraphTokenVerifier verifier(verifyUrl);
        scores::ScoreService scoreService(*store, verifier, pictureBase, service);
        scores::ScoreServer http(*store, scoreService, server,
                                 quiet ? scores::HttpServer::Log{} : log);
        std::string error;
        if (!http.start(listen, error)) throw std::runtime_error(error);
        stopSignals.serving();
        std::cout << "listening on port " << http.port() << std::endl;
        log("kalvorin-score-server: listening on " + listen.substr(0, listen.rfind(':')) + ":" +
            std::to_string(http.port()) + ", scores in " +
            (scores::isPostgresAddress(db) ? "PostgreSQL" : db) + ", totals up to " +
            std::to_string(service.maxPoints) + "; " +
            std::to_string(http.limits().maxConnections) + " connections at most, " +
            std::to_string(http.limits().maxConnectionsPerAddress) + " per address, " +
            std::to_string(http.limits().workerThreads) + " workers");
        stopSignals.waitForStop();
        log("kalvorin-score-server: stopping; finishing the requests in flight");
        http.stop();
        log("kalvorin-score-server: stopped");
    } catch (const std::exception& e) {
        std::cerr << "kalvorin-score-server: " << e.what() << "\n";
        status = 1;
    }
    curl_global_cleanup();
    return status;
}
