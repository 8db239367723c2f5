#pragma once
// The PostgreSQL store's side that no thread waits on: friends' requests and uploads sent on
// connections watched by the server's I/O threads (see PostgresConnection). A friends' request is
// answered from what the process remembers of the players (see PlayerCache), and asks the
// database only for the ids it knows nothing of, on connections of their own, so that a read
// never waits behind a write's sync. Uploads are written
// in groups, as GroupCommit does for the threads that wait: an upload that finds a writing
// connection free is sent at once with whatever else is queued; those that come while every
// writing connection syncs wait for the next free one and share its transaction.

#include <atomic>
#include <memory>
#include <string>
#include <vector>

#include "server/player_cache.h"
#include "server/postgres_connection.h"
#include "server/score_store.h"

namespace scores {

class PostgresAsyncScores : public AsyncScores {
  public:
    PostgresAsyncScores(boost::asio::any_io_executor executor, const std::string& url, int readers,
                        int writers);
    // Closes the connections; what they had not answered yet gets an error.
    ~PostgresAsyncScores() override;

    void friends(std::vector<std::string> ids, FriendsDone done) override;
    void upload(Player player, UploadDone done) override;
    // Whether friends' requests are answered from what the process remembers: while it hears
    // every commit.
    bool remembering() const { return cache_->inUse(); }

  private:
    class Writers;  // shared with the writes under way, which may end after this
    std::shared_ptr<PlayerCache> cache_;
    std::shared_ptr<PostgresConnection> listener_;  // hears every process's commits
    std::vector<std::shared_ptr<PostgresConnection>> readers_;
    std::atomic<unsigned> nextReader_{0};
    std::shared_ptr<Writers> writers_;
};

}  // namespace scores
