#pragma once
// The score server's storage: one row per player, keyed by the social-network id. Two kinds share
// the schema and the answers: SQLite (one file, the default) and PostgreSQL (for several server
// processes on one database). Every statement takes what a player sent as parameters only: it is
// only ever data. Stores are safe to call from several threads at once.

#include <boost/asio/any_io_executor.hpp>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

namespace scores {

// What the friends' answer shows of a player, and all that is kept: the id (which also makes the
// picture's address), the name and the total.
struct Player {
    std::string id, username;
    std::int64_t points = 0;
};

// The database could not do what was asked (gone, full, refused); the request may be tried again.
class StoreUnavailable : public std::runtime_error {
  public:
    using std::runtime_error::runtime_error;
};

// A store's reads and writes with no thread waiting for them, for a store whose database is a
// server: each call returns at once, and its answer comes to `done`, once, on one of the threads
// of the executor the store was served on. An error is the reason the database could not do it
// (see StoreUnavailable); the request may be tried again.
class AsyncScores {
  public:
    using FriendsDone = std::function<void(std::vector<Player> rows, std::string error)>;
    using UploadDone = std::function<void(std::string error)>;

    virtual ~AsyncScores() = default;
    // As ScoreStore::friends and ScoreStore::upload; an upload is done once it is synced.
    virtual void friends(std::vector<std::string> ids, FriendsDone done) = 0;
    virtual void upload(Player player, UploadDone done) = 0;
};

class ScoreStore {
  public:
    virtual ~ScoreStore() = default;

    // Stores the player under the id: the name as uploaded, the total the highest the id has
    // uploaded (a reinstalled game shares a lower one). One statement, so concurrent uploads of
    // one id keep the highest whatever their order.
    virtual void upload(const Player& player) = 0;
    // The known players among the ids, highest points first (ties: in the order asked), each once.
    virtual std::vector<Player> friends(const std::vector<std::string>& ids) = 0;
    virtual std::optional<Player> find(const std::string& id) = 0;
    // Whether the database answers now.
    virtual bool healthy() = 0;
    // Whether a read waits for anything outside the process (a database server): when not, reads
    // are quick enough to run on a connection's I/O thread.
    virtual bool readsWait() const = 0;
    // The reads and writes that no thread waits for, on the executor's threads; null when reads
    // never wait. What it returns must end while the executor's context still exists and no
    // longer runs (so after the server on it has stopped), and before the store ends.
    virtual std::unique_ptr<AsyncScores> servedOn(boost::asio::any_io_executor) { return nullptr; }
};

// "postgresql://..." or "postgres://..." (a libpq connection URI): PostgreSQL; anything else is
// the path of an SQLite file (":memory:" for one that lives as long as the store). The schema is
// created or brought up to date. Throws std::runtime_error with the reason when the database
// cannot be opened. `connections` is the number of PostgreSQL connections kept open.
std::unique_ptr<ScoreStore> openScoreStore(const std::string& where, int connections = 4);
// The most `connections` one may ask for. A process opens up to twice as many, and four more (see
// the README); PostgreSQL allows 100 connections unless told otherwise and keeps 3 of them for
// superusers, so at 40 one process still fits with room for a backup and an operator's psql.
constexpr int kMostDatabaseConnections = 40;
bool isPostgresAddress(const std::string& where);

// The rows in the friends' order: highest points first, ties in the order of `asked`.
void orderAsAsked(std::vector<Player>& rows, const std::vector<std::string>& asked);

// The ids to look up, as a JSON array that one statement's parameter carries: each once, none
// empty, none that is not plain UTF-8 (such text is never stored, so such an id is nobody's).
// Empty when none is left.
std::string idsAsJson(const std::vector<std::string>& ids);

}  // namespace scores
