#include "server/group_commit.h"

#include <algorithm>

namespace scores {

GroupCommit::GroupCommit(Commit commit, int writers, std::size_t mostPerTransaction)
    : commit_(std::move(commit)), most_(std::max<std::size_t>(mostPerTransaction, 1)) {
    for (int i = 0; i < std::max(writers, 1); ++i) writers_.emplace_back([this] { run(); });
}

GroupCommit::~GroupCommit() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    queued_.notify_all();
    for (std::thread& writer : writers_) writer.join();
}

void GroupCommit::write(const Player& player) {
    Waiting waiting{&player, false, nullptr};
    std::unique_lock lock(mutex_);
    queue_.push_back(&waiting);
    queued_.notify_one();
    written_.wait(lock, [&] { return waiting.done; });
    if (waiting.error) std::rethrow_exception(waiting.error);
}

void GroupCommit::run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        queued_.wait(lock, [&] { return stopping_ || !queue_.empty(); });
        if (queue_.empty()) return;  // stopping, and nothing is left to write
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
        for (Waiting* w : batch) w->done = true;
        written_.notify_all();
    }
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
