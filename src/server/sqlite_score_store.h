#pragma once
// The scores in one SQLite file, in WAL mode so that readers never wait for the writer: each
// request that reads borrows a connection of its own, while uploads go to the one writing
// connection in groups that share a sync (see GroupCommit). A busy time-out makes another process
// on the same file delay a request rather than fail it. A database in memory (":memory:") exists
// only on its one connection, so there reads take turns with the writer.

#include <memory>
#include <mutex>
#include <vector>

#include "server/group_commit.h"
#include "server/score_store.h"

namespace scores {

class SqliteScoreStore : public ScoreStore {
  public:
    // Opens (or creates) the database; throws std::runtime_error with the reason when it cannot.
    explicit SqliteScoreStore(const std::string& path);
    ~SqliteScoreStore() override;
    SqliteScoreStore(const SqliteScoreStore&) = delete;
    SqliteScoreStore& operator=(const SqliteScoreStore&) = delete;

    void upload(const Player& player) override;
    std::vector<Player> friends(const std::vector<std::string>& ids) override;
    std::optional<Player> find(const std::string& id) override;
    bool healthy() override;
    bool readsWait() const override { return false; }

    class Connection;

  private:
    // Runs `read` on a connection that no other thread uses meanwhile.
    template <class Read>
    auto reading(Read&& read);
    void commit(const std::vector<Player>& players);

    std::string path_;
    bool inMemory_;
    std::mutex writerMutex_;
    std::unique_ptr<Connection> writer_;
    std::mutex readersMutex_;
    std::vector<std::unique_ptr<Connection>> idleReaders_;
    GroupCommit uploads_;  // writes through the members above
};

}  // namespace scores
