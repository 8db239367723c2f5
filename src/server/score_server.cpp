/*
 * Joins the score service to its HTTP server and owns the store's asynchronous side, which runs on
 * the server's executor and is handed to the service on construction.
 */
#include "server/score_server.h"

namespace scores {

ScoreServer::ScoreServer(ScoreStore& store, ScoreService& service, ServerLimits limits,
                         HttpServer::Log log, std::function<void(const HttpRequestIn&)> seen)
    : service_(service),
      seen_(std::move(seen)),
      http_([this](const HttpRequestIn& r) { return service_.handle(r); }, limits, std::move(log),
            [this](const HttpRequestIn& r) { return service_.quick(r); },
            [this](const HttpRequestIn& r, const HttpServer::Reply& reply,
                   const HttpServer::Offload& offload) {
                if (seen_) seen_(r);
                return service_.answerLater(r, reply, offload);
            }),
      served_(store.servedOn(http_.executor())) {
    service_.serveWith(served_.get());
}

ScoreServer::~ScoreServer() {
    stop();
}

bool ScoreServer::start(const std::string& listen, std::string& error) {
    return http_.start(listen, error);
}

// The order matters: requests end first, then the service drops its pointer, and only then is the
// object behind it destroyed.
void ScoreServer::stop() {
    http_.stop();
    service_.serveWith(nullptr);
    served_.reset();
}

}  // namespace scores
