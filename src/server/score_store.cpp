/*
 * Chooses the store by its address, and serves both ends of a friends' lookup: the ids become one
 * JSON parameter before the query, and the rows are sorted after it, since SQLite's query asks for
 * no order.
 */
#include "server/score_store.h"

#include <algorithm>
#include <nlohmann/json.hpp>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "server/postgres_score_store.h"
#include "server/sqlite_score_store.h"
#include "server/text_forms.h"

namespace scores {

bool isPostgresAddress(const std::string& where) {
    return where.rfind("postgresql://", 0) == 0 || where.rfind("postgres://", 0) == 0;
}

std::unique_ptr<ScoreStore> openScoreStore(const std::string& where, int connections) {
    if (isPostgresAddress(where)) return std::make_unique<PostgresScoreStore>(where, connections);
    return std::make_unique<SqliteScoreStore>(where);
}

void orderAsAsked(std::vector<Player>& rows, const std::vector<std::string>& asked) {
    std::unordered_map<std::string_view, size_t> place;
    // An id asked twice keeps its first place, as emplace never overwrites.
    for (size_t i = 0; i < asked.size(); ++i) place.emplace(asked[i], i);
    // Sorted as keys, each row's place looked up once, and the rows moved once at the end.
    struct Key {
        std::int64_t points;
        size_t place, row;
    };
    std::vector<Key> keys;
    keys.reserve(rows.size());
    for (size_t i = 0; i < rows.size(); ++i) keys.push_back({rows[i].points, place[rows[i].id], i});
    // Asked a, b, c with 5, 9, 5 points: b, a, c.
    std::sort(keys.begin(), keys.end(), [](const Key& a, const Key& b) {
        return a.points != b.points ? a.points > b.points : a.place < b.place;
    });
    std::vector<Player> ordered;
    ordered.reserve(rows.size());
    for (const Key& k : keys) ordered.push_back(std::move(rows[k.row]));
    rows = std::move(ordered);
}

std::string idsAsJson(const std::vector<std::string>& ids) {
    nlohmann::json list = nlohmann::json::array();
    std::unordered_set<std::string_view> seen;
    seen.reserve(ids.size());
    // dump() throws on invalid UTF-8, so one such id would fail the whole list.
    for (const std::string& id : ids)
        if (!id.empty() && isPlainUtf8(id) && seen.insert(id).second) list.push_back(id);
    // Empty text, not "[]", lets SqliteScoreStore::friends skip the query.
    return list.empty() ? std::string() : list.dump();
}

}  // namespace scores
