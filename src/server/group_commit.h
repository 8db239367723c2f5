#pragma once
// Uploads written in groups: an upload is answered only once the transaction that holds it is
// synced to disk, and a sync takes milliseconds, so the uploads that arrive while one is being
// synced wait for the next transaction and share its sync. Writer threads of its own take turns:
// one (SQLite has one writer at a time), or a few, so that a transaction can begin while another
// syncs (a database server then syncs them together). Each caller waits for the transaction that
// holds its upload.

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <exception>
#include <functional>
#include <mutex>
#include <thread>
#include <vector>

#include "server/score_store.h"

namespace scores {

class GroupCommit {
  public:
    // Writes the players in one transaction and returns once it is synced; throws when it is not.
    using Commit = std::function<void(const std::vector<Player>&)>;

    explicit GroupCommit(Commit commit, int writers = 1, std::size_t mostPerTransaction = 256);
    // Writes what is queued, then ends the writer.
    ~GroupCommit();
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
    void run();
    void commitEach(const std::vector<Waiting*>& batch);

    Commit commit_;
    std::size_t most_;
    std::mutex mutex_;
    std::condition_variable queued_, written_;
    std::vector<Waiting*> queue_;
    bool stopping_ = false;
    std::vector<std::thread> writers_;  // last: they start once the rest is ready
};

}  // namespace scores
