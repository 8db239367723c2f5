#include "server/postgres_connection.h"

#include <boost/asio/post.hpp>
#include <chrono>
#include <iterator>

#include "server/postgres_address.h"

namespace scores {

namespace net = boost::asio;

namespace {

// From the connect's start to its statements prepared, as long as the pool of blocking
// connections waits for a free one: past it, a database that does not answer is one that cannot
// be reached.
constexpr auto kConnectTime = std::chrono::seconds(5);
// A listening connection that dropped is opened anew after this long, and again as long as the
// database cannot be reached.
constexpr auto kReopenAfter = std::chrono::milliseconds(250);
// A listening connection's heartbeat: sent after this long without one, and answered within the
// deadline or the connection is taken for dropped. A silent flow is found within 4 s.
constexpr auto kHeartbeatEvery = std::chrono::seconds(1);
constexpr auto kHeartbeatDeadline = std::chrono::seconds(3);

// A connection's sockets are kept alive and given up on by the system as well, for the connections
// that send statements and so have no heartbeat: a flow that a NAT or firewall forgot is found
// once data sent on it stays unanswered this long, and an idle one within some 11 s. The address
// may set these itself (keepalives=0 turns them off).
constexpr const char* kKeepAliveKeywords[] = {
    "keepalives", "keepalives_idle", "keepalives_interval", "keepalives_count", "tcp_user_timeout"};
constexpr const char* kKeepAliveValues[] = {"1", "5", "2", "3", "10000"};

}  // namespace

std::shared_ptr<PostgresConnection> PostgresConnection::open(
    net::any_io_executor executor, std::string url, std::vector<PreparedStatement> statements) {
    return std::shared_ptr<PostgresConnection>(
        new PostgresConnection(std::move(executor), std::move(url), std::move(statements)));
}

PostgresConnection::PostgresConnection(net::any_io_executor executor, std::string url,
                                       std::vector<PreparedStatement> statements)
    : strand_(net::make_strand(std::move(executor))),
      url_(std::move(url)),
      statements_(std::move(statements)),
      connectDeadline_(strand_),
      heartbeat_(strand_),
      reopen_(strand_) {}

std::shared_ptr<PostgresConnection> PostgresConnection::listen(net::any_io_executor executor,
                                                               std::string url,
                                                               Listening listening) {
    auto c = open(std::move(executor), std::move(url), {});
    c->listening_ = std::move(listening);
    net::post(c->strand_, [c] { c->connect(); });
    return c;
}

PostgresConnection::~PostgresConnection() {
    forget();
}

void PostgresConnection::run(std::string statement, std::vector<std::string> parameters,
                             Done done) {
    waiting_.fetch_add(1, std::memory_order_relaxed);
    net::post(strand_,
              [self = shared_from_this(),
               job = Job{std::move(statement), std::move(parameters), std::move(done)}]() mutable {
                  if (self->closed_) {
                      self->waiting_.fetch_sub(1, std::memory_order_relaxed);
                      return job.done({{}, "the server is stopping"});
                  }
                  self->jobs_.push_back(std::move(job));
                  self->next();
              });
}

void PostgresConnection::close() {
    net::post(strand_, [self = shared_from_this()] {
        self->closed_ = true;
        self->forget();
        self->failAll("the server is stopping");
    });
}

void PostgresConnection::next() {
    if (closed_ || jobs_.empty()) return;
    if (state_ == State::Closed) return connect();
    if (state_ == State::Ready) send();
}

void PostgresConnection::connect() {
    state_ = State::Connecting;
    // The address last, and expanded: what it sets wins over what comes before it.
    std::vector<const char*> keywords(std::begin(kKeepAliveKeywords), std::end(kKeepAliveKeywords));
    std::vector<const char*> values(std::begin(kKeepAliveValues), std::end(kKeepAliveValues));
    keywords.insert(keywords.end(), {"dbname", nullptr});
    values.insert(values.end(), {url_.c_str(), nullptr});
    connection_ = PQconnectStartParams(keywords.data(), values.data(), /*expand_dbname=*/1);
    if (!connection_ || PQstatus(connection_) == CONNECTION_BAD) {
        const std::string why = connection_ ? said(PQerrorMessage(connection_)) : "no memory";
        forget();
        failAll("cannot reach the database: " + why);
        return openAgainLater();
    }
    // What the database says outside an answer (its farewell when it drops the connection) is
    // told by the failure it ends in, not printed by libpq.
    PQsetNoticeProcessor(
        connection_, [](void*, const char*) {}, nullptr);
    connectDeadline_.expires_after(kConnectTime);
    connectDeadline_.async_wait([self = shared_from_this()](auto ec) {
        if (ec || self->closed_) return;
        if (self->state_ == State::Connecting || self->state_ == State::Preparing)
            self->dropped("no answer within " + std::to_string(kConnectTime.count()) + " s");
    });
    // libpq's own start: as if the last poll had asked to write.
    pollConnect(PGRES_POLLING_WRITING);
}

void PostgresConnection::pollConnect(PostgresPollingStatusType status) {
    switch (status) {
        case PGRES_POLLING_OK:
            if (PQsetnonblocking(connection_, 1) != 0)
                return dropped(said(PQerrorMessage(connection_)));
            watchSocket();
            state_ = State::Preparing;
            return prepare(0);
        case PGRES_POLLING_READING:
        case PGRES_POLLING_WRITING:
            // Each step may have opened another socket (another address, a retry without TLS).
            watchSocket();
            return whenReady(status == PGRES_POLLING_READING
                                 ? net::posix::stream_descriptor::wait_read
                                 : net::posix::stream_descriptor::wait_write,
                             [this] { pollConnect(PQconnectPoll(connection_)); });
        default:
            return dropped(said(PQerrorMessage(connection_)));
    }
}

void PostgresConnection::prepare(std::size_t index) {
    if (index == statements_.size()) {
        connectDeadline_.cancel();
        state_ = State::Ready;
        if (listening_) return startListening();
        return next();
    }
    const PreparedStatement& s = statements_[index];
    sendThen(PQsendPrepare(connection_, s.name.c_str(), s.sql.c_str(), 0, nullptr) == 1,
             [this, index](PostgresRows rows) {
                 if (!rows.error.empty()) {
                     // The database answers but will not take the statement (its schema is not
                     // ours): every request would fail alike.
                     forget();
                     failAll("cannot prepare " + statements_[index].name + ": " + rows.error);
                     return openAgainLater();
                 }
                 prepare(index + 1);
             });
}

void PostgresConnection::send() {
    state_ = State::Running;
    Job& job = jobs_.front();
    ++job.sent;
    std::vector<const char*> values;
    values.reserve(job.parameters.size());
    for (const std::string& p : job.parameters) values.push_back(p.c_str());
    sendThen(PQsendQueryPrepared(connection_, job.statement.c_str(), int(values.size()),
                                 values.data(), nullptr, nullptr, 0) == 1,
             [this](PostgresRows rows) { finishJob(std::move(rows)); });
}

void PostgresConnection::sendThen(bool queued, std::function<void(PostgresRows)> then) {
    if (!queued) return dropped(said(PQerrorMessage(connection_)));
    answer_ = {};
    then_ = std::move(then);
    flush();
}

void PostgresConnection::flush() {
    const int left = PQflush(connection_);
    if (left < 0) return dropped(said(PQerrorMessage(connection_)));
    if (left > 0) return whenReady(net::posix::stream_descriptor::wait_write, [this] { flush(); });
    readAnswer();
}

void PostgresConnection::readAnswer() {
    while (!PQisBusy(connection_)) {
        PGresult* result = PQgetResult(connection_);
        if (!result) {
            // The database ended the connection while answering (an administrator, a restart):
            // the answer may be only its farewell.
            if (PQstatus(connection_) == CONNECTION_BAD)
                return dropped(answer_.error.empty() ? "connection lost" : answer_.error);
            auto then = std::move(then_);
            then_ = nullptr;
            return then(std::move(answer_));
        }
        const ExecStatusType status = PQresultStatus(result);
        if (status == PGRES_TUPLES_OK) {
            const int rows = PQntuples(result), columns = PQnfields(result);
            for (int r = 0; r < rows; ++r) {
                std::vector<std::string>& row = answer_.rows.emplace_back();
                row.reserve(std::size_t(columns));
                for (int c = 0; c < columns; ++c)
                    row.emplace_back(PQgetvalue(result, r, c),
                                     std::size_t(PQgetlength(result, r, c)));
            }
        } else if (status != PGRES_COMMAND_OK && answer_.error.empty()) {
            answer_.error = said(PQresultErrorMessage(result));
        }
        PQclear(result);
    }
    whenReady(net::posix::stream_descriptor::wait_read, [this] {
        if (PQconsumeInput(connection_) != 1) return dropped(said(PQerrorMessage(connection_)));
        if (listening_) passNotices();
        readAnswer();
    });
}

void PostgresConnection::finishJob(PostgresRows rows) {
    Job job = std::move(jobs_.front());
    jobs_.pop_front();
    state_ = State::Ready;
    waiting_.fetch_sub(1, std::memory_order_relaxed);
    job.done(std::move(rows));
    next();
}

void PostgresConnection::dropped(const std::string& why) {
    const State was = state_;
    stopHearing(why);
    forget();
    if (listening_) return openAgainLater();
    if (was == State::Connecting || was == State::Preparing)
        return failAll("cannot reach the database: " + why);
    if (was == State::Running && jobs_.front().sent > 1) {
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        waiting_.fetch_sub(1, std::memory_order_relaxed);
        job.done({{}, "the database dropped the connection: " + why});
    }
    // The rest, and a statement cut off once, on a connection of its own.
    next();
}

void PostgresConnection::failAll(const std::string& why) {
    std::deque<Job> jobs;
    jobs.swap(jobs_);
    for (Job& job : jobs) {
        waiting_.fetch_sub(1, std::memory_order_relaxed);
        job.done({{}, why});
    }
}

void PostgresConnection::forget() {
    if (socket_) {
        // The socket is libpq's: it closes it in PQfinish.
        socket_->release();
        socket_.reset();
    }
    ++watch_;
    connectDeadline_.cancel();
    heartbeat_.cancel();
    heartbeatSent_ = false;
    if (closed_) reopen_.cancel();
    if (connection_) PQfinish(connection_);
    connection_ = nullptr;
    then_ = nullptr;
    state_ = State::Closed;
    // Closed by its owner: there is no one left to tell.
    hearing_ = false;
}

void PostgresConnection::stopHearing(const std::string& why) {
    if (!hearing_) return;
    hearing_ = false;
    listening_->hearing(false, why);
}

void PostgresConnection::startListening() {
    sendThen(
        PQsendQuery(connection_, listening_->channelQuery.c_str()) == 1, [this](PostgresRows rows) {
            if (!rows.error.empty() || rows.rows.empty() || rows.rows[0].empty())
                return dropped("no channel to listen on: " + rows.error);
            // The name is quoted as an identifier: it is the database's answer, but still
            // only ever a name.
            char* quoted =
                PQescapeIdentifier(connection_, rows.rows[0][0].c_str(), rows.rows[0][0].size());
            if (!quoted) return dropped(said(PQerrorMessage(connection_)));
            const std::string listen = std::string("LISTEN ") + quoted;
            PQfreemem(quoted);
            sendThen(PQsendQuery(connection_, listen.c_str()) == 1, [this](PostgresRows answer) {
                if (!answer.error.empty()) return dropped(answer.error);
                hearing_ = true;
                listening_->hearing(true, "");
                passNotices();
                beatLater();
                waitForNotices();
            });
        });
}

void PostgresConnection::waitForNotices() {
    whenReady(net::posix::stream_descriptor::wait_read, [this] {
        if (PQconsumeInput(connection_) != 1 || PQstatus(connection_) == CONNECTION_BAD)
            return dropped(said(PQerrorMessage(connection_)));
        passNotices();
        // The only statement sent here is the heartbeat; any other result is the database's
        // farewell.
        bool answered = false;
        while (!PQisBusy(connection_)) {
            PGresult* result = PQgetResult(connection_);
            if (!result) break;
            answered = true;
            PQclear(result);
        }
        if (PQstatus(connection_) == CONNECTION_BAD) return dropped("connection lost");
        if (answered && heartbeatSent_) {
            heartbeatSent_ = false;
            beatLater();
        }
        waitForNotices();
    });
}

void PostgresConnection::beatLater() {
    heartbeat_.expires_after(kHeartbeatEvery);
    heartbeat_.async_wait([self = shared_from_this(), watch = watch_](auto ec) {
        if (ec || self->closed_ || watch != self->watch_) return;
        self->beat();
    });
}

void PostgresConnection::beat() {
    if (PQsendQuery(connection_, "SELECT 1") != 1)
        return dropped(said(PQerrorMessage(connection_)));
    heartbeatSent_ = true;
    heartbeat_.expires_after(kHeartbeatDeadline);
    heartbeat_.async_wait(
        [self = shared_from_this(), watch = watch_, sent = ++heartbeats_](auto ec) {
            if (ec || self->closed_ || watch != self->watch_ || !self->heartbeatSent_ ||
                sent != self->heartbeats_)
                return;
            self->dropped("no answer to a heartbeat within " +
                          std::to_string(kHeartbeatDeadline.count()) + " s");
        });
    flushHeartbeat();
}

void PostgresConnection::flushHeartbeat() {
    const int left = PQflush(connection_);
    if (left < 0) return dropped(said(PQerrorMessage(connection_)));
    // The wait for the answer is waitForNotices's, already under way.
    if (left > 0)
        whenReady(net::posix::stream_descriptor::wait_write, [this] { flushHeartbeat(); });
}

void PostgresConnection::passNotices() {
    while (PGnotify* n = PQnotifies(connection_)) {
        const std::string payload = n->extra ? n->extra : "";
        PQfreemem(n);
        listening_->notice(payload);
    }
}

std::string PostgresConnection::said(const char* text) const {
    return databaseMessage(text ? text : "", url_);
}

void PostgresConnection::openAgainLater() {
    if (!listening_ || closed_) return;
    reopen_.expires_after(kReopenAfter);
    reopen_.async_wait([self = shared_from_this()](auto ec) {
        if (ec || self->closed_ || self->state_ != State::Closed) return;
        self->connect();
    });
}

void PostgresConnection::watchSocket() {
    if (socket_) {
        socket_->release();
        socket_.reset();
    }
    ++watch_;
    socket_.emplace(strand_, PQsocket(connection_));
}

template <class Then>
void PostgresConnection::whenReady(net::posix::stream_descriptor::wait_type what, Then then) {
    socket_->async_wait(what, [self = shared_from_this(), watch = watch_, then](auto ec) {
        if (self->closed_ || watch != self->watch_) return;  // let go of meanwhile
        if (ec) return self->dropped(ec.message());
        then();
    });
}

}  // namespace scores
