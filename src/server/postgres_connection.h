#pragma once
// One PostgreSQL connection that no thread waits on. A statement is sent and the connection's
// socket watched on the I/O threads it was given; its rows come back to a callback there. A thread
// that waited for the database's answer would cost two thread wake-ups per request on top of the
// answer itself, which on a loaded machine is more than the query.
//
// Statements run one after another, in the order given; the others queue. The connection is
// opened on first use (without blocking: libpq's own non-blocking connect), its statements are
// prepared then, and it is opened anew when the database drops it. A statement the dropped
// connection was running is sent once more on the new one: every statement given here may run
// twice (reads, and writes that leave the same rows however often they run).
//
// Its socket has TCP keepalives and a TCP user timeout (unless the address sets its own), so that
// a flow that a NAT or firewall forgot fails the statement sent on it, which is then sent once
// more on a new connection, rather than leaving it unanswered for as long as the system
// retransmits.

#include <libpq-fe.h>

#include <atomic>
#include <boost/asio/any_io_executor.hpp>
#include <boost/asio/posix/stream_descriptor.hpp>
#include <boost/asio/steady_timer.hpp>
#include <boost/asio/strand.hpp>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace scores {

struct PostgresRows {
    std::vector<std::vector<std::string>> rows;  // each column as text; NULL as ""
    std::string error;                           // empty when the statement ran
};

struct PreparedStatement {
    std::string name, sql;
};

// A connection that listens: it asks the database for its channel's name, listens on it, and then
// hands each notification's text to `notice`; `hearing` says when it begins to hear every one,
// and when it stops, and why (the connection dropped or went silent: it is opened anew after a
// short while).
//
// A connection that only listens sends nothing of its own, so a flow that stopped carrying bytes
// without being closed (a NAT or firewall in between that forgot it) would look like a quiet
// database for as long as the system keeps the socket. It therefore sends a heartbeat, a
// `SELECT 1`, after every second of quiet, and takes a heartbeat unanswered within 3 s for a
// dropped connection. The round trip goes through whatever stands in between (a relay, a session
// pooler that answers the system's keepalives itself) to the very session that listens.
struct Listening {
    std::string channelQuery;  // a statement whose one row and column is the channel's name
    std::function<void(const std::string& payload)> notice;
    std::function<void(bool everyOne, const std::string& why)> hearing;
};

class PostgresConnection : public std::enable_shared_from_this<PostgresConnection> {
  public:
    using Done = std::function<void(PostgresRows)>;

    // `url` is a libpq connection string or URI. Nothing is opened until the first statement.
    // Every error text it gives is one line without the address's password.
    static std::shared_ptr<PostgresConnection> open(boost::asio::any_io_executor executor,
                                                    std::string url,
                                                    std::vector<PreparedStatement> statements);
    // A connection that only listens, opened at once and kept open.
    static std::shared_ptr<PostgresConnection> listen(boost::asio::any_io_executor executor,
                                                      std::string url, Listening listening);
    ~PostgresConnection();
    PostgresConnection(const PostgresConnection&) = delete;
    PostgresConnection& operator=(const PostgresConnection&) = delete;

    // Runs the prepared statement with its parameters (text); `done` is called once, on one of the
    // executor's threads, with the rows or why there are none. From any thread.
    void run(std::string statement, std::vector<std::string> parameters, Done done);
    // Statements given and not yet answered: to choose the least busy of several connections.
    int waiting() const { return waiting_.load(std::memory_order_relaxed); }
    // Closes the connection; the statements not yet answered get an error. From any thread.
    void close();

  private:
    struct Job {
        std::string statement;
        std::vector<std::string> parameters;
        Done done;
        int sent = 0;
        std::chrono::steady_clock::time_point given =
            std::chrono::steady_clock::now();  // times sent: once more after the connection was
                                               // dropped under it
    };
    enum class State { Closed, Connecting, Preparing, Ready, Running };

    PostgresConnection(boost::asio::any_io_executor executor, std::string url,
                       std::vector<PreparedStatement> statements);

    // Everything below runs on the strand.
    void next();
    void connect();
    void pollConnect(PostgresPollingStatusType status);
    void prepare(std::size_t index);
    void send();
    // Sends what libpq holds, then reads the answer to what was sent and gives it to `then`.
    void sendThen(bool queued, std::function<void(PostgresRows)> then);
    void flush();
    void readAnswer();
    void finishJob(PostgresRows rows);
    void dropped(const std::string& why);
    void failAll(const std::string& why);
    void forget();
    void startListening();
    void waitForNotices();
    void passNotices();
    void beatLater();
    void beat();
    void flushHeartbeat();
    void stopHearing(const std::string& why);
    // libpq's or the database's text as one line without the password.
    std::string said(const char* text) const;
    void openAgainLater();
    // Watches the socket libpq uses now, which its connect may change.
    void watchSocket();
    template <class Then>
    void whenReady(boost::asio::posix::stream_descriptor::wait_type what, Then then);

    boost::asio::strand<boost::asio::any_io_executor> strand_;
    std::string url_;
    std::vector<PreparedStatement> statements_;
    PGconn* connection_ = nullptr;
    std::optional<boost::asio::posix::stream_descriptor> socket_;
    // Counts the sockets watched: a wait begun on one that has since been let go is stale.
    unsigned watch_ = 0;
    boost::asio::steady_timer connectDeadline_;
    boost::asio::steady_timer heartbeat_;  // the next heartbeat, or the one sent's deadline
    bool heartbeatSent_ = false;           // and not yet answered
    unsigned heartbeats_ = 0;              // counts those sent: a deadline past its own is stale
    std::optional<Listening> listening_;
    bool hearing_ = false;
    boost::asio::steady_timer reopen_;
    State state_ = State::Closed;
    bool closed_ = false;
    std::deque<Job> jobs_;  // the front one runs while state_ is Running
    PostgresRows answer_;   // what was sent last, as it comes
    std::function<void(PostgresRows)> then_;
    std::atomic<int> waiting_{0};
};

}  // namespace scores
