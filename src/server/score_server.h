#pragma once
// The score service on its HTTP server. When the store's database is a server, the requests that
// need it are answered with no thread waiting for the database (see AsyncScores): the query is
// sent from the connection's I/O thread and answered from whichever I/O thread its answer wakes;
// only token checks go to the workers. Otherwise requests go where the service says (see
// ScoreService::quick).

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "server/http_server.h"
#include "server/score_service.h"
#include "server/score_store.h"

namespace scores {

class ScoreServer {
  public:
    // `seen`, when given, is shown each request before it is handled, on its I/O thread.
    ScoreServer(ScoreStore& store, ScoreService& service, ServerLimits limits = {},
                HttpServer::Log log = {}, std::function<void(const HttpRequestIn&)> seen = {});
    ~ScoreServer();  // stops
    ScoreServer(const ScoreServer&) = delete;
    ScoreServer& operator=(const ScoreServer&) = delete;

    bool start(const std::string& listen, std::string& error);
    std::uint16_t port() const { return http_.port(); }
    const ServerLimits& limits() const { return http_.limits(); }
    // The server stops (see HttpServer::stop), then the store's side that it served. Idempotent.
    void stop();

  private:
    ScoreService& service_;
    std::function<void(const HttpRequestIn&)> seen_;
    HttpServer http_;
    std::unique_ptr<AsyncScores> served_;  // ends before the server, after it stopped
};

}  // namespace scores
