#pragma once
// The scores in one SQLite file: WAL, so that readers do not wait for a writer, and a busy
// time-out, so that another process on the same file makes a request wait rather than fail. One
// connection, used by one thread at a time.

#include <mutex>

#include "server/score_store.h"

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

class SqliteScoreStore : public ScoreStore {
  public:
    // Opens (or creates) the database; throws std::runtime_error with the reason when it cannot.
    explicit SqliteScoreStore(const std::string& path);
    ~SqliteScoreStore() override;
    SqliteScoreStore(const SqliteScoreStore&) = delete;
    SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

    void upload(const Player& player) override;
    std::vector<Player> friends(const std::vector<std::string>& ids) override;
    std::optional<Player> find(const std::string& id) override;
    bool healthy() override;

  private:
    void close();
    std::optional<Player> findLocked(const std::string& id);

    std::mutex mutex_;
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
    sqlite3_stmt* begin_ = nullptr;
    sqlite3_stmt* commit_ = nullptr;
};

}  // namespace scores
