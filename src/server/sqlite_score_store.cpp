#include "server/sqlite_score_store.h"

#include <sqlite3.h>

#include <set>

namespace scores {

namespace {

// The schema's versions, each step bringing a database from the one before to its own.
// Version 1 is the first table; a database from before versions were kept holds it already.
// Version 2 keeps only what the friends' answer shows: the e-mail, locale, gender and time of the
// last upload were never shown to anyone, so they go.
constexpr int kSchemaVersion = 2;
constexpr int kShownFieldsOnly = 2;
constexpr const char* kSchemaSteps[kSchemaVersion] = {
    "CREATE TABLE IF NOT EXISTS players ("
    " fb_id TEXT PRIMARY KEY NOT NULL,"
    " username TEXT NOT NULL, points INTEGER NOT NULL,"
    " email TEXT NOT NULL, locale TEXT NOT NULL, gender TEXT NOT NULL,"
    " updated INTEGER NOT NULL DEFAULT (strftime('%s','now')))",
    "ALTER TABLE players DROP COLUMN email;"
    "ALTER TABLE players DROP COLUMN locale;"
    "ALTER TABLE players DROP COLUMN gender;"
    "ALTER TABLE players DROP COLUMN updated",
};

void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}

std::string column(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

void exec(sqlite3* db, const std::string& sql, const std::string& what) {
    char* err = nullptr;
    if (sqlite3_exec(db, sql.c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
        std::string why = err ? err : sqlite3_errmsg(db);
        sqlite3_free(err);
        throw std::runtime_error(what + ": " + why);
    }
}

int userVersion(sqlite3* db) {
    sqlite3_stmt* s = nullptr;
    int version = -1;
    if (sqlite3_prepare_v2(db, "PRAGMA user_version", -1, &s, nullptr) == SQLITE_OK &&
        sqlite3_step(s) == SQLITE_ROW)
        version = sqlite3_column_int(s, 0);
    sqlite3_finalize(s);
    if (version < 0) throw std::runtime_error(std::string("schema version: ") + sqlite3_errmsg(db));
    return version;
}

// Brings the schema up to date; returns the version the database had.
int migrate(sqlite3* db) {
    exec(db, "BEGIN IMMEDIATE", "schema");
    try {
        const int version = userVersion(db);
        if (version > kSchemaVersion)
            throw std::runtime_error("the database has schema version " + std::to_string(version) +
                                     ", newer than this server's " +
                                     std::to_string(kSchemaVersion));
        for (int step = version; step < kSchemaVersion; ++step)
            exec(db, kSchemaSteps[step], "schema step " + std::to_string(step + 1));
        exec(db, "PRAGMA user_version = " + std::to_string(kSchemaVersion), "schema");
        exec(db, "COMMIT", "schema");
        return version;
    } catch (...) {
        sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
        throw;
    }
}

// Dropped columns leave their bytes in free pages and in the log: rewriting the file and emptying
// the log makes the dropped values gone rather than merely unlisted.
void scrubDroppedValues(sqlite3* db) {
    exec(db, "VACUUM", "scrubbing the dropped columns");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", "scrubbing the dropped columns");
}

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path) {
    try {
        if (sqlite3_open_v2(path.c_str(), &db_,
                            SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                            nullptr) != SQLITE_OK)
            throw std::runtime_error(db_ ? sqlite3_errmsg(db_) : "out of memory");
        sqlite3_busy_timeout(db_, 2000);
        exec(db_, "PRAGMA journal_mode = WAL", "journal");
        if (migrate(db_) < kShownFieldsOnly) scrubDroppedValues(db_);
        const auto prepare = [&](const char* sql, sqlite3_stmt** s) {
            if (sqlite3_prepare_v2(db_, sql, -1, s, nullptr) != SQLITE_OK)
                throw std::runtime_error(std::string("statements: ") + sqlite3_errmsg(db_));
        };
        prepare(
            "INSERT INTO players (fb_id, username, points) VALUES (?1, ?2, ?3)"
            " ON CONFLICT(fb_id) DO UPDATE SET username = excluded.username,"
            " points = max(players.points, excluded.points)",
            &upsert_);
        prepare("SELECT fb_id, username, points FROM players WHERE fb_id = ?1", &select_);
        prepare("BEGIN", &begin_);
        prepare("COMMIT", &commit_);
    } catch (const std::exception& e) {
        close();
        throw std::runtime_error("cannot open " + path + ": " + e.what());
    }
}

SqliteScoreStore::~SqliteScoreStore() {
    close();
}

void SqliteScoreStore::close() {
    for (sqlite3_stmt** s : {&upsert_, &select_, &begin_, &commit_}) {
        sqlite3_finalize(*s);
        *s = nullptr;
    }
    sqlite3_close(db_);
    db_ = nullptr;
}

void SqliteScoreStore::upload(const Player& p) {
    std::lock_guard lock(mutex_);
    sqlite3_reset(upsert_);
    sqlite3_clear_bindings(upsert_);
    bindText(upsert_, 1, p.id);
    bindText(upsert_, 2, p.username);
    sqlite3_bind_int64(upsert_, 3, p.points);
    const int rc = sqlite3_step(upsert_);
    sqlite3_reset(upsert_);
    if (rc != SQLITE_DONE) throw StoreUnavailable(std::string("upload: ") + sqlite3_errmsg(db_));
}

std::optional<Player> SqliteScoreStore::findLocked(const std::string& id) {
    sqlite3_reset(select_);
    bindText(select_, 1, id);
    std::optional<Player> out;
    const int rc = sqlite3_step(select_);
    if (rc == SQLITE_ROW) {
        out = Player{column(select_, 0), column(select_, 1), sqlite3_column_int64(select_, 2)};
    }
    sqlite3_reset(select_);
    if (rc != SQLITE_ROW && rc != SQLITE_DONE)
        throw StoreUnavailable(std::string("lookup: ") + sqlite3_errmsg(db_));
    return out;
}

std::optional<Player> SqliteScoreStore::find(const std::string& id) {
    std::lock_guard lock(mutex_);
    return findLocked(id);
}

std::vector<Player> SqliteScoreStore::friends(const std::vector<std::string>& ids) {
    std::vector<Player> out;
    std::set<std::string> seen;
    {
        std::lock_guard lock(mutex_);
        // One read transaction for all the lookups: one snapshot, one lock of the file.
        const bool inTransaction = sqlite3_step(begin_) == SQLITE_DONE;
        sqlite3_reset(begin_);
        try {
            for (const std::string& id : ids) {
                if (id.empty() || !seen.insert(id).second) continue;
                if (auto p = findLocked(id)) out.push_back(std::move(*p));
            }
        } catch (...) {
            if (inTransaction) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
            throw;
        }
        if (inTransaction) {
            sqlite3_step(commit_);
            sqlite3_reset(commit_);
        }
    }
    orderAsAsked(out, ids);
    return out;
}

bool SqliteScoreStore::healthy() {
    std::lock_guard lock(mutex_);
    return sqlite3_exec(db_, "SELECT 1 FROM players LIMIT 1", nullptr, nullptr, nullptr) ==
           SQLITE_OK;
}

}  // namespace scores
