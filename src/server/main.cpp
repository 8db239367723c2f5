// kalvorin-score-server: keeps each player's total under the Facebook id and answers the scores of
// a list of friends. Listens on 127.0.0.1 unless told otherwise; put a TLS-terminating proxy in
// front of it to serve players over https.

#include <csignal>
#include <cstring>
#include <iostream>
#include <string>

#include "server/http_server.h"
#include "server/score_service.h"
#include "server/score_store.h"

namespace {

volatile std::sig_atomic_t stopRequested = 0;
void onSignal(int) {
    stopRequested = 1;
}

int usage() {
    std::cerr << "usage: kalvorin-score-server [--listen ADDR:PORT] [--db PATH] [--picture-base URL]\n"
                 "  defaults: --listen 127.0.0.1:8080 --db scores.db"
                 " --picture-base https://graph.facebook.com/\n";
    return 2;
}

}  // namespace

int main(int argc, char** argv) {
    std::string listen = "127.0.0.1:8080", db = "scores.db",
                pictureBase = "https://graph.facebook.com/";
    for (int i = 1; i < argc; ++i) {
        const std::string arg = argv[i];
        if (i + 1 >= argc) return usage();
        if (arg == "--listen")
            listen = argv[++i];
        else if (arg == "--db")
            db = argv[++i];
        else if (arg == "--picture-base")
            pictureBase = argv[++i];
        else
            return usage();
    }
    try {
        scores::ScoreStore store(db);
        scores::ScoreService service(store, pictureBase);
        scores::HttpServer server([&](const scores::HttpRequestIn& r) { return service.handle(r); });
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
