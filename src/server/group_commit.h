#pragma once
// Uploads written in groups: an upload is answered only once the transaction that holds it is
// synced to disk, and a sync takes a while, so the uploads that arrive while one is being synced
// wait for the next transaction and share its sync. The callers write the transactions
// themselves: whoever finds its upload queued and a turn free takes everything queued and commits
// it, while the others wait for the transaction that holds theirs. Handing each group to a thread
// of its own would cost two thread wake-ups per upload, more than a sync's share. One turn
// (SQLite has one writer at a time), or a few, so that a transaction can begin while another
// syncs (a database server then syncs them together).

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <vector>

#include "server/score_store.h"

namespace scores {

class GroupCommit {
  public:
    // Writes the players in one transaction and returns once it is synced; throws when it is not.
    using Commit = std::function<void(const std::vector<Player>&)>;

    explicit GroupCommit(Commit commit, int turns = 1, std::size_t mostPerTransaction = 256);
    GroupCommit(const GroupCommit&) = delete;
    GroupCommit& operator=(const GroupCommit&) = delete;

    // Returns once the player is stored and synced; throws what the write threw.
    void write(const Player& player);

  private:
    struct Waiting {
        const Player* player;
        bool done = false;
        std::exception_ptr error;
    };
    void commitEach(const std::vector<Waiting*>& batch);

    Commit commit_;
    int turns_;
    std::size_t most_;
    std::mutex mutex_;
    std::condition_variable written_;
    std::vector<Waiting*> queue_;
    int committing_ = 0;
};

}  // namespace scores
