#include "server/group_commit.h"

#include <algorithm>

namespace scores {

GroupCommit::GroupCommit(Commit commit, int turns, std::size_t mostPerTransaction)
    : commit_(std::move(commit)),
      turns_(std::max(turns, 1)),
      most_(std::max<std::size_t>(mostPerTransaction, 1)) {}

void GroupCommit::write(const Player& player) {
    Waiting waiting{&player, false, nullptr};
    std::unique_lock lock(mutex_);
    queue_.push_back(&waiting);
    while (!waiting.done) {
        if (committing_ == turns_ || queue_.empty()) {
            // Ours is in a transaction under way, or every turn is taken: wait for one to end.
            written_.wait(lock);
            continue;
        }
        // A turn is free: write what is queued, ours among it unless the queue is longer than a
        // transaction holds (then the next turn takes ours).
        ++committing_;
        const std::size_t n = std::min(queue_.size(), most_);
        std::vector<Waiting*> batch(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
        lock.unlock();
        std::vector<Player> players;
        players.reserve(batch.size());
        for (const Waiting* w : batch) players.push_back(*w->player);
        try {
            commit_(players);
        } catch (...) {
            // One bad row must not cost the others their upload: each alone tells whose it was.
            if (batch.size() > 1)
                commitEach(batch);
            else
                batch.front()->error = std::current_exception();
        }
        lock.lock();
        --committing_;
        for (Waiting* w : batch) w->done = true;
        written_.notify_all();
    }
    if (waiting.error) std::rethrow_exception(waiting.error);
}

void GroupCommit::commitEach(const std::vector<Waiting*>& batch) {
    for (Waiting* w : batch) {
        try {
            commit_({*w->player});
        } catch (...) {
            w->error = std::current_exception();
        }
    }
}

}  // namespace scores
