/*
 * Reads go through the shared PlayerCache first and to a reader connection only for what it lacks;
 * uploads go through Writers, which hands each group to one writing connection. The cache is fed
 * from three sides: the rows an upload returns, the notices the listener hears, and the rows a
 * read brings back. Callbacks hold the cache or Writers by shared pointer and never the
 * PostgresAsyncScores itself, so an answer may arrive after that object is gone.
 */
#include "server/postgres_async_scores.h"

#include <algorithm>
#include <iostream>
#include <mutex>

#include "server/postgres_statements.h"

namespace scores {

namespace {

// As many uploads as one transaction takes; the rest wait for the next.
constexpr std::size_t kMostPerTransaction = 256;

// Rows of fb_id, username, points.
std::vector<Player> playersOf(std::vector<std::vector<std::string>>& rows) {
    // The strings are moved out, so the rows are spent afterwards. Each row needs three columns,
    // the third a number, or std::stoll throws.
    std::vector<Player> players;
    players.reserve(rows.size());
    for (auto& row : rows)
        players.push_back({std::move(row[0]), std::move(row[1]), std::stoll(row[2])});
    return players;
}

}  // namespace

// A connection's index is either in free_ or held by one chain of write, written and release, so
// two groups never share a connection. Uploads stay in queue_ only while free_ is empty. It must
// be owned by a shared_ptr, because write calls shared_from_this.
class PostgresAsyncScores::Writers : public std::enable_shared_from_this<Writers> {
  public:
    struct Upload {
        Player player;
        UploadDone done;
    };

    Writers(const boost::asio::any_io_executor& executor, const std::string& url, int count,
            std::shared_ptr<PlayerCache> cache)
        : cache_(std::move(cache)) {
        // At least one connection even for a count of 0: without any, add would queue uploads that
        // nothing ever takes.
        for (int i = 0; i < std::max(count, 1); ++i) {
            connections_.push_back(PostgresConnection::open(executor, url, postgresStatements()));
            free_.push_back(std::size_t(i));
        }
    }

    void add(Upload upload) {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(upload));
        if (free_.empty()) return;  // the next connection to end its transaction takes it
        const std::size_t writer = free_.back();
        free_.pop_back();
        std::vector<Upload> group = takeQueued();
        // The rows are turned into text outside the lock, so other uploads can queue meanwhile.
        lock.unlock();
        write(writer, std::move(group));
    }

    void close() {
        for (auto& c : connections_) c->close();
    }

  private:
    // The caller holds mutex_. Oldest first: of 300 queued, 256 leave and 44 stay in their order.
    std::vector<Upload> takeQueued() {
        const std::size_t n = std::min(queue_.size(), kMostPerTransaction);
        std::vector<Upload> group(std::make_move_iterator(queue_.begin()),
                                  std::make_move_iterator(queue_.begin() + std::ptrdiff_t(n)));
        queue_.erase(queue_.begin(), queue_.begin() + std::ptrdiff_t(n));
        return group;
    }

    void write(std::size_t writer, std::vector<Upload> group) {
        std::vector<Player> players;
        players.reserve(group.size());
        // Players are copied, not moved: the group must stay whole in case its uploads are sent
        // again one by one.
        for (const Upload& u : group) players.push_back(u.player);
        connections_[writer]->run(
            "upsert", {upsertRows(players)},
            [self = shared_from_this(), writer, group = std::move(group)](PostgresRows r) mutable {
                self->written(writer, std::move(group), std::move(r));
            });
    }

    void written(std::size_t writer, std::vector<Upload> group, PostgresRows r) {
        const std::string& error = r.error;
        // Before the answers: a friends' request that follows one through this process sees it.
        for (const Player& p : playersOf(r.rows)) cache_->write(p);
        // A lone upload's error can only be its own, so it is final. When a larger group fails, no
        // callback has been called yet, so each is still called just once below.
        if (error.empty() || group.size() == 1) {
            for (Upload& u : group) u.done(error);
            return release(writer);
        }
        // One bad row must not cost the others their upload: each alone tells whose it was.
        auto left = std::make_shared<std::size_t>(group.size());
        for (Upload& u : group) {
            // The writer stays out of free_ until the last of these answers: for three uploads,
            // left goes from 3 to 0 and the third answer releases it.
            connections_[writer]->run("upsert", {upsertRows({u.player})},
                                      [self = shared_from_this(), writer, left,
                                       done = std::move(u.done)](PostgresRows r) {
                                          for (const Player& p : playersOf(r.rows))
                                              self->cache_->write(p);
                                          done(r.error);
                                          // The connection answers its statements one after
                                          // another, on one strand.
                                          if (--*left == 0) self->release(writer);
                                      });
        }
    }

    // The queue is checked and the writer freed under one lock. Otherwise an upload added in
    // between would find no free writer and wait although one had just become idle.
    void release(std::size_t writer) {
        std::unique_lock lock(mutex_);
        if (queue_.empty()) {
            free_.push_back(writer);
            return;
        }
        std::vector<Upload> group = takeQueued();
        lock.unlock();
        write(writer, std::move(group));
    }

    std::shared_ptr<PlayerCache> cache_;
    std::vector<std::shared_ptr<PostgresConnection>> connections_;
    // Guards queue_ and free_; connections_ does not change after the constructor.
    std::mutex mutex_;
    std::vector<Upload> queue_;
    std::vector<std::size_t> free_;  // connections with no transaction under way
};

PostgresAsyncScores::PostgresAsyncScores(boost::asio::any_io_executor executor,
                                         const std::string& url, int readers, int writers)
    : cache_(std::make_shared<PlayerCache>()),
      listener_(PostgresConnection::listen(
          executor, url,
          {scoresChannelQuery(),
           [cache = cache_](const std::string& payload) {
               for (const Player& p : playersOfNotice(payload)) cache->write(p);
           },
           [cache = cache_, lost = false](bool everyOne, const std::string& why) mutable {
               cache->hearing(everyOne);
               // One line when it stops, one when it hears again; none at the first start.
               if (!everyOne)
                   std::cerr << "kalvorin-score-server: not hearing the uploads committed on the "
                                "database (" +
                                    why +
                                    "): friends' requests are read from the database, not from "
                                    "memory, until it hears them again\n";
               else if (lost)
                   std::cerr << "kalvorin-score-server: hearing the uploads committed on the "
                                "database again: friends' requests are answered from memory\n";
               lost = !everyOne;
           }})),
      writers_(std::make_shared<Writers>(executor, url, writers, cache_)) {
    // At least one, since friends takes a remainder by the number of readers.
    for (int i = 0; i < std::max(readers, 1); ++i)
        readers_.push_back(PostgresConnection::open(executor, url, postgresStatements()));
}

// close only posts to each connection, so pending callbacks run later, with an error. A group that
// fails this way is sent again singly to the closed connection, which refuses each, and release
// then drains the queue likewise.
PostgresAsyncScores::~PostgresAsyncScores() {
    listener_->close();
    for (auto& c : readers_) c->close();
    writers_->close();
}

void PostgresAsyncScores::friends(std::vector<std::string> ids, FriendsDone done) {
    std::vector<std::string> distinct = ids;
    // Sorted because std::unique drops only neighbours: b, a, b becomes a, b. The list as given is
    // kept in ids for the answer's order.
    std::sort(distinct.begin(), distinct.end());
    distinct.erase(std::unique(distinct.begin(), distinct.end()), distinct.end());
    PlayerCache::Lookup known = cache_->lookup(distinct);
    std::vector<std::string> ask = known.used ? std::move(known.missing) : std::move(distinct);
    std::string asked = idsAsJson(ask);
    // Nothing to ask: done runs here, on the caller's thread and before friends returns, not later
    // on the executor.
    if (asked.empty()) {
        orderAsAsked(known.found, ids);
        return done(std::move(known.found), "");
    }
    // The least busy connection, from a turning start so that ties spread.
    const std::size_t n = readers_.size(), start = nextReader_.fetch_add(1) % n;
    std::size_t best = start;
    // Stops at the first idle reader. With 0, 2 and 1 waiting and a start of 1, best moves from 1
    // to 2 to 0. The counts may change meanwhile, which affects only the wait, not the answer.
    for (std::size_t i = 1; i < n && readers_[best]->waiting() > 0; ++i) {
        const std::size_t j = (start + i) % n;
        if (readers_[j]->waiting() < readers_[best]->waiting()) best = j;
    }
    readers_[best]->run("friends", {std::move(asked)},
                        [cache = cache_, ids = std::move(ids), known = std::move(known),
                         ask = std::move(ask), done = std::move(done)](PostgresRows r) mutable {
                            // An error fails the whole request, even for players found in memory.
                            if (!r.error.empty()) return done({}, r.error);
                            std::vector<Player> rows = playersOf(r.rows);
                            // Comes before the remembered players are appended, so only the
                            // database's rows are passed on, with the ids asked, as an id without
                            // a row would not show in the rows. The era is the one from the
                            // lookup, before the query was sent.
                            if (known.used) cache->remember(known.era, ask, rows);
                            rows.insert(rows.end(), known.found.begin(), known.found.end());
                            orderAsAsked(rows, ids);
                            done(std::move(rows), "");
                        });
}

void PostgresAsyncScores::upload(Player player, UploadDone done) {
    writers_->add({std::move(player), std::move(done)});
}

}  // namespace scores
