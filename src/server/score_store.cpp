#include "server/score_store.h"

#include <sqlite3.h>

#include <algorithm>
#include <set>
#include <stdexcept>

namespace scores {

namespace {

[[noreturn]] void fail(sqlite3* db, const std::string& what) {
    throw std::runtime_error(what + ": " + (db ? sqlite3_errmsg(db) : "out of memory"));
}

void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}

std::string column(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

}  // namespace

ScoreStore::ScoreStore(const std::string& path) {
    if (sqlite3_open_v2(path.c_str(), &db_, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) !=
        SQLITE_OK) {
        std::string why = db_ ? sqlite3_errmsg(db_) : "out of memory";
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot open " + path + ": " + why);
    }
    sqlite3_busy_timeout(db_, 2000);
    const char* schema =
        "CREATE TABLE IF NOT EXISTS players ("
        " fb_id TEXT PRIMARY KEY NOT NULL,"
        " username TEXT NOT NULL, points INTEGER NOT NULL,"
        " email TEXT NOT NULL, locale TEXT NOT NULL, gender TEXT NOT NULL,"
        " updated INTEGER NOT NULL DEFAULT (strftime('%s','now')))";
    char* err = nullptr;
    if (sqlite3_exec(db_, schema, nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : "unknown";
        sqlite3_free(err);
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot set up " + path + ": " + why);
    }
    if (sqlite3_prepare_v2(db_,
                           "INSERT INTO players (fb_id, username, points, email, locale, gender)"
                           " VALUES (?1, ?2, ?3, ?4, ?5, ?6)"
                           " ON CONFLICT(fb_id) DO UPDATE SET username = excluded.username,"
                           " points = excluded.points, email = excluded.email,"
                           " locale = excluded.locale, gender = excluded.gender,"
                           " updated = strftime('%s','now')",
                           -1, &upsert_, nullptr) != SQLITE_OK ||
        sqlite3_prepare_v2(db_,
                           "SELECT fb_id, username, points, email, locale, gender FROM players"
                           " WHERE fb_id = ?1",
                           -1, &select_, nullptr) != SQLITE_OK) {
        std::string why = sqlite3_errmsg(db_);
        sqlite3_finalize(upsert_);
        sqlite3_close(db_);
        db_ = nullptr;
        throw std::runtime_error("cannot prepare statements: " + why);
    }
}

ScoreStore::~ScoreStore() {
    sqlite3_finalize(upsert_);
    sqlite3_finalize(select_);
    sqlite3_close(db_);
}

void ScoreStore::upload(const Player& p) {
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    bindText(upsert_, 1, p.id);
    bindText(upsert_, 2, p.username);
    sqlite3_bind_int64(upsert_, 3, p.points);
    bindText(upsert_, 4, p.email);
    bindText(upsert_, 5, p.locale);
    bindText(upsert_, 6, p.gender);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) fail(db_, "upload");
}

std::optional<Player> ScoreStore::find(const std::string& id) {
    sqlite3_reset(select_);
    bindText(select_, 1, id);
    std::optional<Player> out;
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        out = Player{column(select_, 0), column(select_, 1), column(select_, 3),
                     column(select_, 4), column(select_, 5), sqlite3_column_int64(select_, 2)};
    }
    sqlite3_reset(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE) fail(db_, "lookup");
    return out;
}

std::vector<Player> ScoreStore::friends(const std::vector<std::string>& ids) {
    std::vector<Player> out;
    std::set<std::string> seen;
    for (const std::string& id : ids) {
        if (id.empty() || !seen.insert(id).second) continue;
        if (auto p = find(id)) out.push_back(std::move(*p));
    }
    std::stable_sort(out.begin(), out.end(),
                     [](const Player& a, const Player& b) { return a.points > b.points; });
    return out;
}

}  // namespace scores
