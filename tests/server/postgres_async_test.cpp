// The PostgreSQL store's side that no thread waits on: two server processes on one database (two
// of them here, side by side) see each other's uploads a moment later and their own at once; a
// dropped connection is opened again, and what was remembered while commits could go unheard is
// forgotten, as it is when the listening connection goes silent without being closed; a database
// out of reach is an error, not a wait.

#include <gtest/gtest.h>

#include <boost/asio/executor_work_guard.hpp>
#include <boost/asio/io_context.hpp>
#include <chrono>
#include <future>
#include <pqxx/pqxx>
#include <thread>

#include "server/postgres_async_scores.h"
#include "server/postgres_connection.h"
#include "server/postgres_score_store.h"
#include "server/postgres_statements.h"
#include "support/tcp_relay.h"
#include "support/test_postgres.h"

namespace {

using scores::Player;
using scores::PostgresAsyncScores;

// I/O threads as the server's, for the test's connections.
class IoThreads {
  public:
    explicit IoThreads(int count) {
        for (int i = 0; i < count; ++i) threads_.emplace_back([this] { context_.run(); });
    }
    ~IoThreads() { stop(); }
    void stop() {
        guard_.reset();
        context_.stop();
        for (auto& t : threads_)
            if (t.joinable()) t.join();
    }
    boost::asio::any_io_executor executor() { return context_.get_executor(); }

  private:
    boost::asio::io_context context_;
    boost::asio::executor_work_guard<boost::asio::io_context::executor_type> guard_{
        context_.get_executor()};
    std::vector<std::thread> threads_;
};

// "name:points" of each friend found, highest first; or the error.
std::string friendsOf(scores::AsyncScores& s, std::vector<std::string> ids) {
    std::promise<std::string> answer;
    s.friends(std::move(ids), [&](std::vector<Player> rows, const std::string& error) {
        std::string text = error.empty() ? "" : "error: " + error;
        for (const Player& p : rows)
            text += (text.empty() ? "" : " ") + p.username + ":" + std::to_string(p.points);
        answer.set_value(text);
    });
    return answer.get_future().get();
}

std::string uploadTo(scores::AsyncScores& s, Player p) {
    std::promise<std::string> answer;
    s.upload(std::move(p), [&](const std::string& error) { answer.set_value(error); });
    return answer.get_future().get();
}

// Asks until the answer is `expected`, for up to 5 s; the last answer.
std::string friendsOfWithin5s(scores::AsyncScores& s, const std::vector<std::string>& ids,
                              const std::string& expected) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    std::string seen;
    while ((seen = friendsOf(s, ids)) != expected && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return seen;
}

bool within5s(const std::function<bool()>& done) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (!done() && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    return done();
}

void sql(const TestSchema& schema, const std::string& statement) {
    pqxx::connection c(schema.url());
    pqxx::nontransaction w(c);
    w.exec(statement);
}

TEST(PostgresAsync, EachProcessSeesItsOwnUploadAtOnceAndTheOthersAMomentLater) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    scores::PostgresScoreStore store(schema.url(), 1);  // makes the schema
    IoThreads io(2);
    PostgresAsyncScores a(io.executor(), schema.url(), 2, 2), b(io.executor(), schema.url(), 2, 1);
    ASSERT_TRUE(within5s([&] { return a.remembering() && b.remembering(); }));

    EXPECT_EQ(uploadTo(a, {"1", "Ann", 100}), "");
    EXPECT_EQ(friendsOf(a, {"1", "2"}), "Ann:100");
    EXPECT_EQ(friendsOf(b, {"2", "1", "1"}), "Ann:100");  // b now remembers both ids

    // Through a: a higher total and a new name, a new player, and a lower total that leaves the
    // highest. a answers them at once; b once it has heard a's commits.
    EXPECT_EQ(uploadTo(a, {"1", "Anna", 300}), "");
    EXPECT_EQ(uploadTo(a, {"2", "Bob", 50}), "");
    EXPECT_EQ(uploadTo(a, {"1", "Anna", 20}), "");
    EXPECT_EQ(friendsOf(a, {"1", "2"}), "Anna:300 Bob:50");
    EXPECT_EQ(friendsOfWithin5s(b, {"1", "2"}, "Anna:300 Bob:50"), "Anna:300 Bob:50");

    // Many uploads at once share transactions, and each is answered.
    std::vector<std::future<std::string>> answers;
    for (int i = 0; i < 40; ++i)
        answers.push_back(std::async(std::launch::async, [&, i] {
            return uploadTo(i % 2 ? a : b, {std::to_string(100 + i), "P", i});
        }));
    for (auto& f : answers) EXPECT_EQ(f.get(), "");
    EXPECT_EQ(store.find("139")->points, 39);
    EXPECT_EQ(friendsOfWithin5s(b, {"138", "139"}, "P:39 P:38"), "P:39 P:38");
}

TEST(PostgresAsync, DroppedConnectionsOpenAgainAndWhatCouldHaveGoneUnheardIsForgotten) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    scores::PostgresScoreStore store(schema.url(), 1);
    IoThreads io(2);
    PostgresAsyncScores b(io.executor(), schema.url(), 1, 1);
    ASSERT_TRUE(within5s([&] { return b.remembering(); }));
    EXPECT_EQ(uploadTo(b, {"1", "Ann", 100}), "");
    EXPECT_EQ(friendsOf(b, {"1"}), "Ann:100");

    // A change no process announces: b answers what it remembers, so the cache is what answers.
    sql(schema, "UPDATE players SET username = 'Unheard' WHERE fb_id = '1'");
    EXPECT_EQ(friendsOf(b, {"1"}), "Ann:100");

    // The database drops every connection (a restart, an administrator). Whatever b remembered
    // may now miss a commit it could not hear: it asks the database again, and the statements
    // after the drop go through on new connections.
    sql(schema,
        "SELECT pg_terminate_backend(pid) FROM pg_stat_activity"
        " WHERE application_name = '" +
            schema.name() + "' AND pid <> pg_backend_pid()");
    EXPECT_EQ(friendsOfWithin5s(b, {"1"}, "Unheard:100"), "Unheard:100");
    EXPECT_EQ(uploadTo(b, {"1", "Ann", 200}), "");
    EXPECT_TRUE(within5s([&] { return b.remembering(); }));
    EXPECT_EQ(friendsOf(b, {"1"}), "Ann:200");
}

// Process B's listening connection stops carrying bytes, neither end closed (a NAT or firewall that
// forgot the flow): B finds out within seconds, forgets, reads the database until it hears
// again, and says so once each way, without its address's password.
TEST(PostgresAsync, AListeningConnectionGoneSilentIsFoundWithinSecondsAndMemoryForgotten) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    scores::PostgresScoreStore store(schema.url(), 1);
    IoThreads io(2);
    PostgresAsyncScores a(io.executor(), schema.url(), 1, 1);
    const TestPostgresServer database = testPostgresServer();
    TcpRelay relay(database.host, database.port);
    PostgresAsyncScores b(io.executor(), schema.urlThrough(relay.port(), "s3cret-pw"), 1, 1);
    ASSERT_TRUE(within5s([&] { return a.remembering() && b.remembering(); }));
    ASSERT_EQ(relay.accepted(), 1u);  // b's listening connection; the others open on first use
    EXPECT_EQ(uploadTo(a, {"1", "Ann", 100}), "");
    EXPECT_EQ(friendsOfWithin5s(b, {"1"}, "Ann:100"), "Ann:100");  // and b remembers it

    testing::internal::CaptureStderr();
    relay.silence(0);
    EXPECT_EQ(uploadTo(a, {"1", "Ann", 300}), "");
    const auto silent = std::chrono::steady_clock::now();
    std::string seen;
    while ((seen = friendsOf(b, {"1"})) == "Ann:100" &&
           std::chrono::steady_clock::now() - silent < std::chrono::seconds(20))
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    const auto found = std::chrono::steady_clock::now() - silent;
    EXPECT_EQ(seen, "Ann:300");
    // One second of quiet and a 3 s deadline, and a margin for a loaded machine.
    EXPECT_LT(found, std::chrono::seconds(8));

    // A new connection through the relay carries bytes: b hears again, and what it remembers
    // from then on is kept up to date.
    EXPECT_TRUE(within5s([&] { return b.remembering(); }));
    EXPECT_EQ(friendsOf(b, {"1"}), "Ann:300");
    EXPECT_EQ(uploadTo(a, {"1", "Ann", 400}), "");
    EXPECT_EQ(friendsOfWithin5s(b, {"1"}, "Ann:400"), "Ann:400");
    const std::string said = testing::internal::GetCapturedStderr();
    EXPECT_EQ(said,
              "kalvorin-score-server: not hearing the uploads committed on the database (no "
              "answer to a heartbeat within 3 s): friends' requests are read from the database, "
              "not from memory, until it hears them again\n"
              "kalvorin-score-server: hearing the uploads committed on the database again: "
              "friends' requests are answered from memory\n");
}

TEST(PostgresAsync, ADatabaseOutOfReachIsAnErrorAtOnceAndAFailedStatementKeepsItsConnection) {
    SKIP_WITHOUT_POSTGRES();
    IoThreads io(1);
    // Port 1 on loopback: nothing listens, the connection is refused.
    PostgresAsyncScores nowhere(io.executor(), "postgresql://kalvorin@127.0.0.1:1/postgres", 1, 1);
    const auto start = std::chrono::steady_clock::now();
    EXPECT_NE(friendsOf(nowhere, {"1"}).find("error: cannot reach the database"),
              std::string::npos);
    EXPECT_NE(uploadTo(nowhere, {"1", "Ann", 1}).find("cannot reach the database"),
              std::string::npos);
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
    EXPECT_FALSE(nowhere.remembering());
    EXPECT_EQ(friendsOf(nowhere, {}), "");  // nothing asked: nothing to reach

    TestSchema schema;
    scores::PostgresScoreStore store(schema.url(), 1);
    store.upload({"1", "Ann", 5});
    auto c =
        scores::PostgresConnection::open(io.executor(), schema.url(), scores::postgresStatements());
    auto run = [&](const std::string& statement, std::vector<std::string> parameters) {
        std::promise<scores::PostgresRows> answer;
        c->run(statement, std::move(parameters),
               [&](scores::PostgresRows r) { answer.set_value(std::move(r)); });
        return answer.get_future().get();
    };
    EXPECT_NE(run("find", {"not a number", "two"}).error, "");  // one parameter too many
    const scores::PostgresRows found = run("find", {"1"});
    EXPECT_EQ(found.error, "");
    ASSERT_EQ(found.rows.size(), 1u);
    EXPECT_EQ(found.rows[0][1], "Ann");
    c->close();
}

}  // namespace
