#pragma once
// The social network's token check, played on a loopback port: a token it was told about names
// its player's id as JSON; any other token gets the network's 400. It keeps the query of the last
// request as it arrived, to show how the token travelled.

#include <map>
#include <mutex>
#include <stdexcept>
#include <string>

#include "server/http_server.h"
#include "server/score_service.h"

class FakeVerifier {
  public:
    FakeVerifier() {
        std::string error;
        if (!server.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    }

    std::string url() const {
        return "http://127.0.0.1:" + std::to_string(server.port()) + "/me?fields=id";
    }

    // The token is one that the network issued to the player with the id.
    void accept(const std::string& token, const std::string& id) {
        std::lock_guard lock(mutex_);
        owners_[token] = id;
    }
    std::string tokenFor(const std::string& id) {
        accept("token-of-" + id, id);
        return "token-of-" + id;
    }

    std::string lastQuery() {
        std::lock_guard lock(mutex_);
        return lastQuery_;
    }
    // How many checks the network was asked.
    int asked() {
        std::lock_guard lock(mutex_);
        return asked_;
    }

  private:
    scores::HttpResponseOut answer(const scores::HttpRequestIn& r) {
        std::lock_guard lock(mutex_);
        lastQuery_ = r.query;
        ++asked_;
        const auto fields = scores::decodeForm(r.query);
        if (fields && fields->count("access_token"))
            if (auto owner = owners_.find(fields->at("access_token")); owner != owners_.end())
                return {200, "application/json", "{\"id\":\"" + owner->second + "\"}"};
        return {400, "application/json",
                "{\"error\":{\"message\":\"Invalid OAuth access token.\",\"code\":190}}"};
    }

    std::mutex mutex_;
    std::map<std::string, std::string> owners_;
    std::string lastQuery_;
    int asked_ = 0;

  public:
    scores::HttpServer server{[this](const scores::HttpRequestIn& r) { return answer(r); }};
};
