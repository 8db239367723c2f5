#include "server/postgres_statements.h"

#include <algorithm>
#include <map>
#include <nlohmann/json.hpp>

namespace scores {

namespace {

// One channel per schema, so that servers on other schemas of the database are not heard; a
// digest, so that any schema's name makes a valid channel name.
constexpr const char* kChannel = "'kalvorin_scores_' || md5(current_schema())";

}  // namespace

std::string scoresChannelQuery() {
    return std::string("SELECT ") + kChannel;
}

std::vector<Player> playersOfNotice(const std::string& payload) {
    std::vector<Player> players;
    const auto rows = nlohmann::json::parse(payload, nullptr, /*allow_exceptions=*/false);
    if (!rows.is_array()) return players;
    for (const auto& row : rows) {
        if (!row.is_array() || row.size() != 3 || !row[0].is_string() || !row[1].is_string() ||
            !row[2].is_number_integer())
            continue;
        players.push_back(
            {row[0].get<std::string>(), row[1].get<std::string>(), row[2].get<std::int64_t>()});
    }
    return players;
}

const std::vector<PreparedStatement>& postgresStatements() {
    static const std::vector<PreparedStatement> statements = {
        // A transaction's uploads travel as one JSON array of {id, name, points}, each id once,
        // and are written by one statement: it commits by itself, in one round trip. It writes
        // the rows in the order of the ids, so that two processes writing the same players take
        // their rows' locks in one order and never wait for each other.
        //
        // Each row written is sent, as the database left it, to every server process on the
        // schema's channel (on commit, so only once it is synced), and back to the writer.
        {"upsert",
         "WITH written AS ("
         " INSERT INTO players (fb_id, username, points)"
         " SELECT id, name, points"
         " FROM jsonb_to_recordset($1::jsonb) AS up(id TEXT, name TEXT, points BIGINT)"
         " ORDER BY id"
         " ON CONFLICT (fb_id) DO UPDATE SET username = excluded.username,"
         " points = GREATEST(players.points, excluded.points)"
         " RETURNING fb_id, username, points),"
         // A few rows to an announcement: the database takes a lock of its own for each, and
         // an announcement holds at most 8000 bytes, which eight of the longest rows fit.
         " announced AS (SELECT pg_notify(" +
             std::string(kChannel) +
             ", json_agg(json_build_array(fb_id, username, points))::text)"
             " FROM (SELECT *, (row_number() OVER () - 1) / 8 AS part FROM written) AS w"
             " GROUP BY part)"
             " SELECT fb_id, username, points, (SELECT count(*) FROM announced) FROM written"},
        {"find", "SELECT fb_id, username, points FROM players WHERE fb_id = $1"},
        // The ids travel as one JSON array: any number of them in one parameter. Each id is
        // looked up by the key, whatever the planner would guess of the list's length.
        {"friends",
         "SELECT p.fb_id, p.username, p.points"
         " FROM (SELECT DISTINCT id FROM jsonb_array_elements_text($1::jsonb) AS a(id))"
         " AS asked CROSS JOIN LATERAL"
         " (SELECT * FROM players WHERE fb_id = asked.id) AS p"},
    };
    return statements;
}

std::string upsertRows(const std::vector<Player>& players) {
    std::map<std::string, Player> byId;
    for (const Player& p : players) {
        auto [it, first] = byId.emplace(p.id, p);
        if (first) continue;
        it->second.username = p.username;
        it->second.points = std::max(it->second.points, p.points);
    }
    nlohmann::json rows = nlohmann::json::array();
    for (const auto& [id, p] : byId)
        rows.push_back({{"id", id}, {"name", p.username}, {"points", p.points}});
    return rows.dump();
}

}  // namespace scores
