// kalvorin-score-server: keeps each player's total under the Facebook id and answers the scores of
// a list of friends. An upload is stored only when the social network confirms that the access
// token sent with it belongs to that id. Listens on 127.0.0.1 unless told otherwise; put a
// TLS-terminating proxy in front of it to serve players over https.

#include <curl/curl.h>

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "server/http_server.h"
#include "server/score_service.h"
#include "server/score_store.h"
#include "server/token_verifier.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

// The network's own answer to "whose token is this": the id of the token's player.
constexpr const char* kDefaultVerifyUrl = "https://graph.facebook.com/me?fields=id";

int usage() {
    std::cerr << "usage: kalvorin-score-server [--listen ADDR:PORT] [--db PATH]"
                 " [--picture-base URL] [--verify-url URL]\n"
                 "  defaults: --listen 127.0.0.1:8080 --db scores.db"
                 " --picture-base https://graph.facebook.com/\n"
                 "            --verify-url "
              << kDefaultVerifyUrl
              << "\n"
                 "  the verifier is asked the URL with access_token=TOKEN added to its query\n"
                 "  and must answer a JSON object whose \"id\" is the uploaded fbId\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8080", db = "scores.db",
                pictureBase = "https://graph.facebook.com/", verifyUrl = kDefaultVerifyUrl;
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--listen")
            listen = argv[++i];
        else if (arg == "--db")
            db = argv[++i];
        else if (arg == "--picture-base")
            pictureBase = argv[++i];
        else if (arg == "--verify-url")
            verifyUrl = argv[++i];
        else
            return usage();
    }
    if (verifyUrl.rfind("http://", 0) != 0 && verifyUrl.rfind("https://", 0) != 0) {
        std::cerr << "kalvorin-score-server: --verify-url wants an http:// or https:// address\n";
        return 2;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    try {
        scores::ScoreStore store(db);
        scores::GraphTokenVerifier verifier(verifyUrl);
        scores::ScoreService service(store, verifier, pictureBase);
        scores::HttpServer server(
            [&](const scores::HttpRequestIn& r) { return service.handle(r); });
        std::string error;
        if (!server.start(listen, error)) {
            std::cerr << "kalvorin-score-server: " << error << "\n";
            return 1;
        }
        std::cout << "listening on port " << server.port() << std::endl;
        std::signal(SIGINT, onSignal);
        std::signal(SIGTERM, onSignal);
        while (!stopRequested) pause();
        server.stop();
    } catch (const std::exception& e) {
        std::cerr << "kalvorin-score-server: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
