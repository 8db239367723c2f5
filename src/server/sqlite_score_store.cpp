#include "server/sqlite_score_store.h"

#include <sqlite3.h>

#include <mutex>

namespace scores {

namespace {

// The schema's versions, each step bringing a database from the one before to its own.
// Version 1 is the first table; a database from before versions were kept holds it already.
// Version 2 keeps only what the friends' answer shows: the e-mail, locale, gender and time of the
// last upload were never shown to anyone, so they go.
// Version 3 keeps the rows in the tree of their id (WITHOUT ROWID): a lookup descends one tree,
// not the id's index and then the table, and so reads half the pages.
constexpr int kSchemaVersion = 3;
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
    "CREATE TABLE players_by_id ("
    " fb_id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL, points INTEGER NOT NULL)"
    " WITHOUT ROWID;"
    "INSERT INTO players_by_id (fb_id, username, points)"
    " SELECT fb_id, username, points FROM players;"
    "DROP TABLE players;"
    "ALTER TABLE players_by_id RENAME TO players",
};

constexpr const char* kUpsert =
    "INSERT INTO players (fb_id, username, points) VALUES (?1, ?2, ?3)"
    " ON CONFLICT(fb_id) DO UPDATE SET username = excluded.username,"
    " points = max(players.points, excluded.points)";
constexpr const char* kFind = "SELECT fb_id, username, points FROM players WHERE fb_id = ?1";
// The ids travel as one JSON array, each once: any number of them in one statement, each looked
// up by the key.
constexpr const char* kFriends =
    "SELECT fb_id, username, points"
    " FROM json_each(?1) AS asked JOIN players ON players.fb_id = asked.value";

// Pages (of 4 KiB) in a reader's cache. Every commit empties it, so it lasts a request or two:
// it need hold only the upper pages of the tree each id's lookup descends, since the leaves a
// friends' request reads are mostly read once.
constexpr int kReaderCachePages = 64;

void bindText(sqlite3_stmt* s, int i, const std::string& v) {
    sqlite3_bind_text(s, i, v.data(), int(v.size()), SQLITE_TRANSIENT);
}

std::string column(sqlite3_stmt* s, int i) {
    const auto* p = reinterpret_cast<const char*>(sqlite3_column_text(s, i));
    return p ? std::string(p, size_t(sqlite3_column_bytes(s, i))) : std::string();
}

Player playerOf(sqlite3_stmt* s) {
    return Player{column(s, 0), column(s, 1), sqlite3_column_int64(s, 2)};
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

// A statement that is reset, and its parameters cleared, however the step that used it ends.
class Step {
  public:
    explicit Step(sqlite3_stmt* s) : s_(s) {}
    ~Step() {
        sqlite3_reset(s_);
        sqlite3_clear_bindings(s_);
    }
    Step(const Step&) = delete;
    Step& operator=(const Step&) = delete;
    sqlite3_stmt* operator*() const { return s_; }

  private:
    sqlite3_stmt* s_;
};

// Dropped columns leave their bytes in free pages and in the log: rewriting the file and emptying
// the log makes the dropped values gone rather than merely unlisted.
void scrubDroppedValues(sqlite3* db) {
    exec(db, "VACUUM", "scrubbing the dropped columns");
    exec(db, "PRAGMA wal_checkpoint(TRUNCATE)", "scrubbing the dropped columns");
}

}  // namespace

// One open connection with its statements prepared.
class SqliteScoreStore::Connection {
  public:
    // The writer is opened first and alone: it sets up the file.
    Connection(const std::string& path, bool writer) {
        try {
            if (sqlite3_open_v2(path.c_str(), &db,
                                SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX,
                                nullptr) != SQLITE_OK)
                throw std::runtime_error(db ? sqlite3_errmsg(db) : "out of memory");
            sqlite3_busy_timeout(db, 2000);
            if (writer) {
                exec(db, "PRAGMA journal_mode = WAL", "journal");
                if (migrate(db) < kShownFieldsOnly) scrubDroppedValues(db);
            }
            // An upload is answered once its commit is on disk: the WAL is synced at each one.
            exec(db, "PRAGMA synchronous = FULL", "synchronous");
            // Each commit makes every other connection drop what it holds of the file. Were the
            // file mapped, that would mean unmapping it and faulting its pages in again, in each
            // reader after every upload: more than the reads cost, and each mapping's pages
            // counted in the server's memory. Read, a page costs a call into the system's cache.
            exec(db, "PRAGMA mmap_size = 0", "mmap");
            if (!writer)
                exec(db, "PRAGMA cache_size = " + std::to_string(kReaderCachePages), "cache");
            prepare(kUpsert, &upsert);
            prepare(kFind, &find);
            prepare(kFriends, &friends);
            prepare("BEGIN IMMEDIATE", &begin);
            prepare("COMMIT", &commit);
            prepare("ROLLBACK", &rollback);
        } catch (...) {
            close();
            throw;
        }
    }
    ~Connection() { close(); }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    // Steps a statement that returns no rows.
    void run(sqlite3_stmt* s, const char* what) {
        const Step step(s);
        if (sqlite3_step(s) != SQLITE_DONE)
            throw StoreUnavailable(std::string(what) + ": " + sqlite3_errmsg(db));
    }

    sqlite3* db = nullptr;
    sqlite3_stmt *upsert = nullptr, *find = nullptr, *friends = nullptr, *begin = nullptr,
                 *commit = nullptr, *rollback = nullptr;

  private:
    void prepare(const char* sql, sqlite3_stmt** s) {
        if (sqlite3_prepare_v3(db, sql, -1, SQLITE_PREPARE_PERSISTENT, s, nullptr) != SQLITE_OK)
            throw std::runtime_error(std::string("statements: ") + sqlite3_errmsg(db));
    }
    void close() {
        for (sqlite3_stmt** s : {&upsert, &find, &friends, &begin, &commit, &rollback}) {
            sqlite3_finalize(*s);
            *s = nullptr;
        }
        sqlite3_close(db);
        db = nullptr;
    }
};

namespace {

// SQLite counts the memory it takes under one lock for the whole process, which readers on many
// threads then wait for at every allocation; the server never asks for that count. And each
// connection takes its cache's pages from one block of its own, kept while it is open, so that a
// reader fills its cache again after each commit without an allocation and a free per page.
// Only possible before SQLite's first use, so it is done once, when the first store opens.
void configureMemory() {
    static std::once_flag once;
    std::call_once(once, [] {
        sqlite3_config(SQLITE_CONFIG_MEMSTATUS, 0);
        sqlite3_config(SQLITE_CONFIG_PAGECACHE, nullptr, 0, kReaderCachePages);
    });
}

}  // namespace

SqliteScoreStore::SqliteScoreStore(const std::string& path)
    : path_((configureMemory(), path)),
      inMemory_(path.empty() || path == ":memory:"),
      uploads_([this](const std::vector<Player>& players) { commit(players); }) {
    try {
        writer_ = std::make_unique<Connection>(path, true);
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot open " + path + ": " + e.what());
    }
}

SqliteScoreStore::~SqliteScoreStore() = default;

template <class Read>
auto SqliteScoreStore::reading(Read&& read) {
    if (inMemory_) {
        std::lock_guard lock(writerMutex_);
        return read(*writer_);
    }
    std::unique_ptr<Connection> c;
    {
        std::lock_guard lock(readersMutex_);
        if (!idleReaders_.empty()) {
            c = std::move(idleReaders_.back());
            idleReaders_.pop_back();
        }
    }
    if (!c) {
        try {
            c = std::make_unique<Connection>(path_, false);
        } catch (const std::exception& e) {
            throw StoreUnavailable(std::string("cannot open a reader: ") + e.what());
        }
    }
    // Given back however the read ends: a failed statement leaves the connection usable.
    struct GiveBack {
        SqliteScoreStore& store;
        std::unique_ptr<Connection>& c;
        ~GiveBack() {
            std::lock_guard lock(store.readersMutex_);
            store.idleReaders_.push_back(std::move(c));
        }
    } giveBack{*this, c};
    return read(*c);
}

void SqliteScoreStore::commit(const std::vector<Player>& players) {
    std::lock_guard lock(writerMutex_);
    Connection& c = *writer_;
    c.run(c.begin, "upload");
    try {
        for (const Player& p : players) {
            const Step step(c.upsert);
            bindText(c.upsert, 1, p.id);
            bindText(c.upsert, 2, p.username);
            sqlite3_bind_int64(c.upsert, 3, p.points);
            if (sqlite3_step(c.upsert) != SQLITE_DONE)
                throw StoreUnavailable(std::string("upload: ") + sqlite3_errmsg(c.db));
        }
        c.run(c.commit, "upload");
    } catch (...) {
        if (!sqlite3_get_autocommit(c.db)) {
            const Step step(c.rollback);
            sqlite3_step(c.rollback);
        }
        throw;
    }
}

void SqliteScoreStore::upload(const Player& p) {
    uploads_.write(p);
}

std::optional<Player> SqliteScoreStore::find(const std::string& id) {
    return reading([&](Connection& c) {
        const Step step(c.find);
        bindText(c.find, 1, id);
        const int rc = sqlite3_step(c.find);
        if (rc == SQLITE_ROW) return std::optional<Player>(playerOf(c.find));
        if (rc != SQLITE_DONE)
            throw StoreUnavailable(std::string("lookup: ") + sqlite3_errmsg(c.db));
        return std::optional<Player>();
    });
}

std::vector<Player> SqliteScoreStore::friends(const std::vector<std::string>& ids) {
    const std::string text = idsAsJson(ids);
    if (text.empty()) return {};
    auto rows = reading([&](Connection& c) {
        const Step step(c.friends);
        bindText(c.friends, 1, text);
        std::vector<Player> out;
        int rc;
        while ((rc = sqlite3_step(c.friends)) == SQLITE_ROW) out.push_back(playerOf(c.friends));
        if (rc != SQLITE_DONE)
            throw StoreUnavailable(std::string("friends: ") + sqlite3_errmsg(c.db));
        return out;
    });
    orderAsAsked(rows, ids);
    return rows;
}

bool SqliteScoreStore::healthy() {
    try {
        return reading([](Connection& c) {
            return sqlite3_exec(c.db, "SELECT 1 FROM players LIMIT 1", nullptr, nullptr, nullptr) ==
                   SQLITE_OK;
        });
    } catch (const StoreUnavailable&) {
        return false;
    }
}

}  // namespace scores
