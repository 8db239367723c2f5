#pragma once
// The scores in a PostgreSQL database, so that several server processes (behind one proxy) share
// them. A small pool of connections, each borrowed by one request at a time; a connection that
// the database dropped is opened anew on the next request. Uploads are written in groups that
// share one commit and its sync (see GroupCommit).

#include <condition_variable>
#include <memory>
#include <mutex>
#include <vector>

#include "server/group_commit.h"
#include "server/postgres_address.h"
#include "server/score_store.h"

namespace scores {

class PostgresScoreStore : public ScoreStore {
  public:
    // `url` is a libpq connection URI. Throws std::runtime_error (one line that holds no
    // password) when the database cannot be reached or its schema cannot be brought up to date;
    // StoreUnavailable's texts are alike.
    PostgresScoreStore(std::string url, int connections);
    ~PostgresScoreStore() override;

    void upload(const Player& player) override;
    std::vector<Player> friends(const std::vector<std::string>& ids) override;
    std::optional<Player> find(const std::string& id) override;
    bool healthy() override;
    bool readsWait() const override { return true; }
    // Connections of their own: as many for reads as this pool holds, and one per turn of the
    // uploads' groups for writes.
    std::unique_ptr<AsyncScores> servedOn(boost::asio::any_io_executor executor) override;

  private:
    struct Link;  // one open connection
    using Connection = std::unique_ptr<Link>;
    Connection connect();
    Connection borrow();
    void giveBack(Connection c);
    // Runs `work` on a borrowed connection, once more on a fresh one if the first was broken.
    template <class Work>
    auto withConnection(const char* what, Work&& work);
    void commit(const std::vector<Player>& players);

    std::string url_;
    std::mutex mutex_;
    std::condition_variable returned_;
    std::vector<Connection> idle_;
    int open_ = 0;
    int max_;
    int turns_;            // transactions of uploads under way at once
    GroupCommit uploads_;  // writes through the pool above
};

}  // namespace scores
