// Uploads written in groups are still answered only once they are stored: the built server is
// killed (SIGKILL, no chance to finish) while clients upload side by side, and every upload it had
// answered 200 is in the database afterwards, in SQLite and in PostgreSQL.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <thread>
#include <vector>

#include "runtime/http/http_client.h"
#include "server/postgres_score_store.h"
#include "server/sqlite_score_store.h"
#include "support/fake_verifier.h"
#include "support/raw_http.h"
#include "support/server_process.h"
#include "support/test_postgres.h"

namespace {

// Eight client threads keep uploading rising totals to a real server process, which is killed in
// mid-flow, and the totals it answered with 200 are then looked up in the database it left.
// uploadUntilKilled drives the load and the kill and returns what was acknowledged;
// expectAllStored compares that with a store opened directly, without the server. Both tests end
// the server's scope before they open that store.
constexpr int kClients = 8;
constexpr int kIdsPerClient = 20;

// Runs the clients until the kill; gives each id's last total that was answered 200.
std::map<std::string, std::int64_t> uploadUntilKilled(ServerProcess& server,
                                                      FakeVerifier& network) {
    // One map per client, sized before the threads start: each thread writes to its own element
    // alone, so no lock is needed, and the maps are read only after the joins.
    std::vector<std::map<std::string, std::int64_t>> acknowledged(kClients);
    std::vector<std::string> ids;
    for (int c = 0; c < kClients; ++c)
        for (int k = 0; k < kIdsPerClient; ++k) ids.push_back(std::to_string(c * 1000 + k));
    for (const auto& id : ids) network.tokenFor(id);
    std::vector<std::thread> clients;
    for (int c = 0; c < kClients; ++c)
        clients.emplace_back([&, c] {
            try {
                RawConnection conn(std::uint16_t(server.port()));
                // Points rise by one per upload while the ids go round, so an id's total grows by
                // 20 each time: client 3 sends 1 and later 21 to id 3001, and 20 to id 3000.
                for (std::int64_t points = 1;; ++points) {
                    const std::string id = std::to_string(c * 1000 + int(points % kIdsPerClient));
                    const std::string body =
                        rt::HttpClient::encodeForm({{"fbId", id},
                                                    {"fbUsername", "P" + id},
                                                    {"fbPoints", std::to_string(points)},
                                                    {"fbToken", "token-of-" + id}});
                    if (!conn.send(formPost("/k/upload", body))) return;
                    const int status = statusOf(conn.readResponse(3000));
                    if (status == 0) return;  // killed
                    if (status == 200) acknowledged[size_t(c)][id] = points;
                }
            } catch (const std::exception&) {
            }
        });
    std::this_thread::sleep_for(std::chrono::milliseconds(600));
    server.signal(SIGKILL);
    for (auto& t : clients) t.join();
    std::map<std::string, std::int64_t> all;
    // Client ranges such as 3000 to 3019 and 4000 to 4019 do not overlap, so insert, which keeps
    // an existing key, drops nothing.
    for (const auto& part : acknowledged) all.insert(part.begin(), part.end());
    return all;
}

void expectAllStored(const std::map<std::string, std::int64_t>& acknowledged,
                     scores::ScoreStore& store) {
    // Needs at least nine ids, so that an empty or nearly empty map cannot pass for success.
    ASSERT_GT(acknowledged.size(), std::size_t(kClients)) << "too few uploads were answered";
    for (const auto& [id, points] : acknowledged) {
        const auto stored = store.find(id);
        ASSERT_TRUE(stored) << id;
        // Each client waits for its answer, so at most the one upload after it was unanswered.
        EXPECT_GE(stored->points, points) << id;
    }
}

const std::vector<std::string> kFlags = {
    "--listen", "127.0.0.1:0", "--quiet", "--uploads-per-id", "0", "--uploads-per-address", "0"};

TEST(UploadDurability, EveryAnsweredUploadOutlivesAKillInSqlite) {
    // mkdtemp overwrites the six X's in place, so the path has to be a writable string.
    std::string pattern = std::filesystem::temp_directory_path() / "kalvorin-kill-XXXXXX";
    const std::filesystem::path dir = mkdtemp(pattern.data());
    FakeVerifier network;
    std::map<std::string, std::int64_t> acknowledged;
    {
        auto flags = kFlags;
        flags.insert(flags.end(), {"--db", dir / "scores.db", "--verify-url", network.url()});
        ServerProcess server(flags);
        ASSERT_GT(server.port(), 0) << server.errors();
        acknowledged = uploadUntilKilled(server, network);
    }
    scores::SqliteScoreStore store(dir / "scores.db");
    expectAllStored(acknowledged, store);
    // Reached even when expectAllStored fails: a fatal assertion there leaves that function only,
    // not this test.
    std::filesystem::remove_all(dir);
}

TEST(UploadDurability, EveryAnsweredUploadOutlivesAKillInPostgres) {
    SKIP_WITHOUT_POSTGRES();
    // Declared before the server and the store, so it is destroyed after both.
    TestSchema schema;
    FakeVerifier network;
    std::map<std::string, std::int64_t> acknowledged;
    {
        auto flags = kFlags;
        flags.insert(flags.end(), {"--db", schema.url(), "--verify-url", network.url()});
        ServerProcess server(flags);
        ASSERT_GT(server.port(), 0) << server.errors();
        acknowledged = uploadUntilKilled(server, network);
    }
    scores::PostgresScoreStore store(schema.url(), 1);
    expectAllStored(acknowledged, store);
}

}  // namespace
