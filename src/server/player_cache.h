#pragma once
// What a server process has read or written of the players, kept so that a friends' request is
// answered without the database: every player asked for is remembered, found or not, and every
// upload that any process commits on the database comes back to each process (a notification,
// sent by the database on commit, in commit order) and is written over what it remembers. An
// upload through another process therefore shows here a moment after it was answered there; one
// through this process shows before it is answered.
//
// The cache is only used while it hears every commit: when the notifications stop (their
// connection dropped, or went silent and missed its heartbeat), it forgets everything and stands
// aside until they come again. A read from the database that began before the cache forgot, or
// whose players a commit wrote meanwhile, leaves nothing: its rows could be older than what the
// cache knows.
//
// Thread-safe.

#include <cstddef>
#include <cstdint>
#include <optional>
#include <shared_mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "server/score_store.h"

namespace scores {

class PlayerCache {
  public:
    // Beyond this many ids remembered (some 150 bytes each), the cache starts again from nothing.
    explicit PlayerCache(std::size_t most = 500'000);

    struct Lookup {
        bool used = false;                 // false: the database is to be asked for every id
        std::vector<Player> found;         // the known players among the ids
        std::vector<std::string> missing;  // ids the cache knows nothing of
        std::uint64_t era = 0;             // to give back to remember()
    };
    // `ids` each once.
    Lookup lookup(const std::vector<std::string>& ids) const;
    // What the database answered for the missing ids of a lookup: the rows found, every other id
    // remembered as no one's. Kept only for ids the cache still knows nothing of, and only in the
    // lookup's era.
    void remember(std::uint64_t era, const std::vector<std::string>& asked,
                  const std::vector<Player>& rows);
    // A committed upload's row, as the database left it.
    void write(const Player& player);
    // Whether every commit is heard from now on; either way, all that was remembered is gone.
    void hearing(bool everyCommit);
    // Whether lookups are answered from what is remembered.
    bool inUse() const;

  private:
    void forget();  // with the lock held

    std::size_t most_;
    mutable std::shared_mutex mutex_;
    struct Shown {
        std::string username;
        std::int64_t points;
    };
    std::unordered_map<std::string, std::optional<Shown>> players_;  // by id; nullopt: no one's
    bool hearing_ = false;
    std::uint64_t era_ = 0;
};

}  // namespace scores
