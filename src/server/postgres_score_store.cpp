/*
 * Serves the score store's calls from a pool of blocking libpqxx connections. Lookups, friends'
 * lists and health checks run through withConnection, which borrows a connection, runs the work
 * and then returns the connection or frees its place. Uploads go to uploads_ first, whose callback
 * hands groups of players to commit, which uses the same pool. The mutex guards idle_ and open_
 * and is not held while a connection is opened or a statement runs.
 */
#include "server/postgres_score_store.h"

#include <algorithm>
#include <chrono>
#include <pqxx/pqxx>

#include "server/postgres_async_scores.h"
#include "server/postgres_statements.h"
#include "server/text_forms.h"

namespace scores {

namespace {

// Taken while the schema is created or migrated, so that servers starting together do it once.
constexpr long long kSchemaLock = 0x4b616c76;  // any number of our own

// The schema's versions, as in the SQLite store: step N brings version N-1 to N.
// Version 2 keeps only what the friends' answer shows. A dropped column's values would stay in
// the table's rows, so the rows are copied into a table without them and the old table (its
// files with it) is dropped.
constexpr int kSchemaVersion = 2;
// The entry at index N-1 leads to version N, so a database at version 1 runs just the second
// entry. The index is renamed with its table because PostgreSQL would otherwise keep the name
// players_shown_pkey.
constexpr const char* kSchemaSteps[kSchemaVersion] = {
    "CREATE TABLE IF NOT EXISTS players ("
    " fb_id TEXT PRIMARY KEY NOT NULL,"
    " username TEXT NOT NULL, points BIGINT NOT NULL,"
    " email TEXT NOT NULL, locale TEXT NOT NULL, gender TEXT NOT NULL,"
    " updated BIGINT NOT NULL DEFAULT extract(epoch FROM now())::bigint)",
    "CREATE TABLE players_shown ("
    " fb_id TEXT PRIMARY KEY NOT NULL, username TEXT NOT NULL, points BIGINT NOT NULL);"
    "INSERT INTO players_shown (fb_id, username, points)"
    " SELECT fb_id, username, points FROM players;"
    "DROP TABLE players;"
    "ALTER TABLE players_shown RENAME TO players;"
    "ALTER INDEX players_shown_pkey RENAME TO players_pkey",
};

constexpr auto kBorrowWait = std::chrono::seconds(5);

// All steps and the new version number share one transaction, so a failure in between leaves the
// database at its former version.
void migrate(pqxx::connection& c) {
    pqxx::work w(c);
    // Comes before the version is read: a second server waits here and then sees the version the
    // first one committed. The lock ends with the transaction, on commit or rollback.
    w.exec_params("SELECT pg_advisory_xact_lock($1)", kSchemaLock);
    w.exec("CREATE TABLE IF NOT EXISTS score_schema (version INTEGER NOT NULL)");
    const pqxx::result r = w.exec("SELECT version FROM score_schema");
    const int version = r.empty() ? 0 : r[0][0].as<int>();
    if (version > kSchemaVersion)
        throw std::runtime_error("the database has schema version " + std::to_string(version) +
                                 ", newer than this server's " + std::to_string(kSchemaVersion));
    for (int step = version; step < kSchemaVersion; ++step) w.exec(kSchemaSteps[step]);
    if (r.empty())
        w.exec_params("INSERT INTO score_schema (version) VALUES ($1)", kSchemaVersion);
    else
        w.exec_params("UPDATE score_schema SET version = $1", kSchemaVersion);
    w.commit();
}

// Reads columns by position, so a statement whose rows come here must select fb_id, username and
// points in that order.
Player playerOf(const pqxx::row& row) {
    return Player{row[0].as<std::string>(), row[1].as<std::string>(), row[2].as<std::int64_t>()};
}

}  // namespace

struct PostgresScoreStore::Link {
    explicit Link(const std::string& url) : c(url) {}
    pqxx::connection c;
};

// Half the connections, within 1 to 3, may carry uploads: 1 connection gives 1 turn, 4 give 2, and
// 10 give 3.
PostgresScoreStore::PostgresScoreStore(std::string url, int connections)
    : url_(std::move(url)),
      max_(std::max(connections, 1)),
      // Up to three transactions at once: one syncs while the next fills.
      turns_(std::clamp(max_ / 2, 1, 3)),
      uploads_([this](const std::vector<Player>& players) { commit(players); }, turns_) {
    try {
        Connection first = connect();
        migrate(first->c);
        giveBack(std::move(first));
    } catch (const std::exception& e) {
        throw std::runtime_error("cannot open " + withoutPassword(url_) + ": " +
                                 databaseMessage(e.what(), url_));
    }
}

// Defaulted here because destroying a Connection needs the complete Link. As the last member,
// uploads_ is destroyed first, while the pool its callback uses still exists.
PostgresScoreStore::~PostgresScoreStore() = default;

PostgresScoreStore::Connection PostgresScoreStore::connect() {
    auto link = std::make_unique<Link>(url_);
    for (const PreparedStatement& s : postgresStatements()) link->c.prepare(s.name, s.sql);
    return link;
}

PostgresScoreStore::Connection PostgresScoreStore::borrow() {
    std::unique_lock lock(mutex_);
    // False only when five seconds pass with neither an idle connection nor room for a new one.
    if (!returned_.wait_for(lock, kBorrowWait, [&] { return !idle_.empty() || open_ < max_; }))
        throw StoreUnavailable("every database connection stayed busy");
    if (!idle_.empty()) {
        Connection c = std::move(idle_.back());
        idle_.pop_back();
        return c;
    }
    // The place is claimed before the lock is released, or several threads could see the same free
    // place while one is still connecting.
    ++open_;
    lock.unlock();
    try {
        return connect();
    } catch (const std::exception& e) {
        lock.lock();
        --open_;
        // The place given up may be what another borrower is waiting for.
        returned_.notify_one();
        throw StoreUnavailable("cannot reach the database: " + databaseMessage(e.what(), url_));
    }
}

// A null connection means the borrowed one is gone, so its place is freed instead. Either way one
// waiter can go on.
void PostgresScoreStore::giveBack(Connection c) {
    std::lock_guard lock(mutex_);
    if (c) {
        idle_.push_back(std::move(c));
    } else {
        --open_;
    }
    returned_.notify_one();
}

template <class Work>
auto PostgresScoreStore::withConnection(const char* what, Work&& work) {
    // The work can run twice, so it must bear repeating: reads change nothing, and the upsert
    // keeps the higher points. Failures of borrow itself fall outside the try and pass through
    // unchanged.
    for (int attempt = 0;; ++attempt) {
        Connection c = borrow();
        try {
            auto result = work(c->c);
            giveBack(std::move(c));
            return result;
        } catch (const pqxx::broken_connection& e) {
            // Closed before its place is freed, so that a replacement isn't opened beside it.
            c.reset();
            giveBack(nullptr);
            if (attempt > 0)
                throw StoreUnavailable(std::string(what) + ": " + databaseMessage(e.what(), url_));
        } catch (const std::exception& e) {
            // A failed statement leaves the connection as it was; only its transaction ended.
            giveBack(c->c.is_open() ? std::move(c) : nullptr);
            throw StoreUnavailable(std::string(what) + ": " + databaseMessage(e.what(), url_));
        }
    }
}

std::unique_ptr<AsyncScores> PostgresScoreStore::servedOn(boost::asio::any_io_executor executor) {
    return std::make_unique<PostgresAsyncScores>(std::move(executor), url_, max_, turns_);
}

void PostgresScoreStore::upload(const Player& p) {
    uploads_.write(p);
}

void PostgresScoreStore::commit(const std::vector<Player>& players) {
    const std::string rows = upsertRows(players);
    withConnection("upload", [&](pqxx::connection& c) {
        pqxx::nontransaction w(c);
        // upsertRows has merged repeated ids, which this needs: PostgreSQL refuses an ON CONFLICT
        // DO UPDATE that touches one row twice.
        w.exec_prepared("upsert", rows);
        return true;
    });
}

std::optional<Player> PostgresScoreStore::find(const std::string& id) {
    return withConnection("lookup", [&](pqxx::connection& c) {
        pqxx::nontransaction w(c);
        const pqxx::result r = w.exec_prepared("find", id);
        return r.empty() ? std::nullopt : std::optional<Player>(playerOf(r[0]));
    });
}

std::vector<Player> PostgresScoreStore::friends(const std::vector<std::string>& ids) {
    const std::string text = idsAsJson(ids);
    if (text.empty()) return {};
    auto rows = withConnection("friends", [&](pqxx::connection& c) {
        // One statement sees one snapshot by itself: no BEGIN and COMMIT, two round trips fewer.
        pqxx::nontransaction w(c);
        std::vector<Player> out;
        for (const pqxx::row& row : w.exec_prepared("friends", text)) out.push_back(playerOf(row));
        return out;
    });
    // The statement has no ORDER BY, so its rows come in no promised order. Unknown ids give no
    // row.
    orderAsAsked(rows, ids);
    return rows;
}

bool PostgresScoreStore::healthy() {
    try {
        return withConnection("health", [](pqxx::connection& c) {
            pqxx::read_transaction w(c);
            // Reading the real table also catches a missing one; an empty table still counts as
            // healthy.
            w.exec("SELECT 1 FROM players LIMIT 1");
            return true;
        });
    } catch (const StoreUnavailable&) {
        return false;
    }
}

}  // namespace scores
