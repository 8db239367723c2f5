#include "server/score_store.h"

#include <algorithm>
#include <unordered_map>

#include "server/postgres_score_store.h"
#include "server/sqlite_score_store.h"

namespace scores {

bool isPostgresAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& where, int connections) {
    if (isPostgresAddress(where)) return std::make_unique<PostgresScoreStore>(where, connections);
    return std::make_unique<SqliteScoreStore>(where);
}

void orderAsAsked(std::vector<Player>& rows, const std::vector<std::string>& asked) {
    std::unordered_map<std::string, size_t> place;
    for (size_t i = 0; i < asked.size(); ++i) place.emplace(asked[i], i);
    std::sort(rows.begin(), rows.end(), [&](const Player& a, const Player& b) {
        if (a.points != b.points) return a.points > b.points;
        return place[a.id] < place[b.id];
    });
}

}  // namespace scores
