#pragma once
// The score server's storage: one row per player, keyed by the Facebook id, in SQLite. Every
// statement is prepared once with parameters: what a player sends is only ever data.

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

namespace scores {

struct Player {
    std::string id, username, email, locale, gender;
    std::int64_t points = 0;
};

class ScoreStore {
  public:
    // Opens (or creates) the database; throws std::runtime_error with the reason when it cannot.
    explicit ScoreStore(const std::string& path);
    ~ScoreStore();
    ScoreStore(const ScoreStore&) = delete;
    ScoreStore& operator=(const ScoreStore&) = delete;

    // Stores the player, replacing what an earlier upload of the same id stored.
    void upload(const Player& player);
    // The known players among the ids, highest points first (ties: in the order asked).
    std::vector<Player> friends(const std::vector<std::string>& ids);
    std::optional<Player> find(const std::string& id);

  private:
    sqlite3* db_ = nullptr;
    sqlite3_stmt* upsert_ = nullptr;
    sqlite3_stmt* select_ = nullptr;
};

}  // namespace scores
