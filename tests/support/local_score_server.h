#pragma once
// The score server in-process on a loopback port that the system chooses, with its database in
// memory and the network's token check played by a fake on another loopback port, and helpers
// that wait (bounded in real time) for answers that come back through a clock.

#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <pugixml.hpp>
#include <stdexcept>
#include <string>
#include <thread>

#include "server/score_server.h"
#include "server/score_service.h"
#include "server/sqlite_score_store.h"
#include "server/token_verifier.h"
#include "support/fake_verifier.h"

class LocalScoreServer {
  public:
    static constexpr const char* kPictureBase = "https://pictures.test/";

    // By default the scores live in an SQLite database in memory.
    explicit LocalScoreServer(std::unique_ptr<scores::ScoreStore> kept = nullptr,
                              scores::ServiceLimits limits = {})
        : storage(kept ? std::move(kept) : std::make_unique<scores::SqliteScoreStore>(":memory:")),
          store(*storage),
          service(store, verifier, kPictureBase, std::move(limits)) {
        std::string error;
        if (!server.start("127.0.0.1:0", error)) throw std::runtime_error(error);
    }

    std::string base() const { return "http://127.0.0.1:" + std::to_string(server.port()) + "/k"; }

    // The friends' answer for the ids, straight from the service (thread-safe: it locks).
    pugi::xml_node friends(const std::string& ids) {
        scores::HttpRequestIn r{"POST",
                                "/k/friends",
                                {{"content-type", "application/x-www-form-urlencoded"}},
                                "fbFacebookIds=" + ids};
        const std::string body = service.handle(r).body;
        doc.load_string(body.c_str());
        return doc.document_element();
    }

    // A player's own upload, with the token the network gives that player; the answer's status.
    int upload(const std::string& id, const std::string& name, const std::string& points) {
        scores::HttpRequestIn r{"POST",
                                "/k/upload",
                                {{"content-type", "application/x-www-form-urlencoded"}},
                                "fbId=" + id + "&fbUsername=" + name + "&fbPoints=" + points +
                                    "&fbToken=" + network.tokenFor(id)};
        return service.handle(r).status;
    }

    FakeVerifier network;
    scores::GraphTokenVerifier verifier{network.url(), {1000, 2000}};
    std::unique_ptr<scores::ScoreStore> storage;
    scores::ScoreStore& store;
    scores::ScoreService service;
    // The body of the last upload that came over HTTP: what the game's client sent, every field
    // of it, whatever the server keeps.
    std::string lastUploadBody() {
        std::lock_guard lock(uploadMutex);
        return lastUpload;
    }
    std::mutex uploadMutex;
    std::string lastUpload;
    scores::ScoreServer server{store, service, {}, {}, [this](const scores::HttpRequestIn& r) {
                                   if (r.path.ends_with("/upload")) {
                                       std::lock_guard lock(uploadMutex);
                                       lastUpload = r.body;
                                   }
                               }};
    pugi::xml_document doc;
};

// Runs `step` (which drains posted work) until `done` holds or 5 s of real time have passed.
inline bool pumpUntil(const std::function<void()>& step, const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline) return false;
        step();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}
