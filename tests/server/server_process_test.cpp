// The built server program: its command line and start-up errors, its stop on SIGTERM, what it
// takes and keeps as the game sends it, and two processes that share one PostgreSQL database as
// they would behind one proxy.

#include "support/server_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <optional>
#include <pqxx/pqxx>
#include <pugixml.hpp>
#include <sstream>
#include <thread>

#include "app/command_line.h"
#include "runtime/http/http_client.h"
#include "server/score_service.h"
#include "server/sqlite_score_store.h"
#include "support/child_process.h"
#include "support/fake_verifier.h"
#include "support/loopback_listener.h"
#include "support/raw_http.h"
#include "support/scripted_verifier.h"
#include "support/tcp_relay.h"
#include "support/test_postgres.h"

namespace {

std::string uploadOf(const std::string& id, const std::string& points, const std::string& token) {
    return formPost("/k/upload", rt::HttpClient::encodeForm({{"fbId", id},
                                                             {"fbUsername", "Player " + id},
                                                             {"fbPoints", points},
                                                             {"fbToken", token}}));
}

// The friends' names in the answer's order.
std::string friendsSeenBy(int port, const std::string& ids) {
    RawConnection c{std::uint16_t(port)};
    c.send(formPost("/k/friends", "fbFacebookIds=" + ids));
    pugi::xml_document doc;
    doc.load_string(bodyOf(c.readResponse()).c_str());
    std::string names;
    for (auto u : doc.document_element().children("fbuser"))
        names += std::string(names.empty() ? "" : ",") + u.child("username").text().as_string();
    return names;
}

std::filesystem::path freshDirectory() {
    std::string pattern = std::filesystem::temp_directory_path() / "kalvorin-srv-XXXXXX";
    return mkdtemp(pattern.data());
}

// The case's flags, and a loopback port and a database that is never a file left behind for
// those it does not give (an option given twice is a mistake of its own).
std::vector<std::string> withDefaults(const std::vector<std::string>& flags) {
    std::vector<std::string> all;
    for (const auto& [name, value] :
         {std::pair{"--listen", "127.0.0.1:0"}, std::pair{"--db", ":memory:"}})
        if (std::find(flags.begin(), flags.end(), name) == flags.end())
            all.insert(all.end(), {name, value});
    all.insert(all.end(), flags.begin(), flags.end());
    return all;
}

// Each reason is one line (libpq's own run over several) and no form of a password is in it.
TEST(ServerProcess, SaysWhyItCannotStartInOneLineAndShowsNoPassword) {
    struct Case {
        std::vector<std::string> flags;
        std::string says;
    };
    std::vector<Case> cases = {
        {{"--db", "/nonexistent/dir/scores.db"}, "cannot open /nonexistent/dir/scores.db"},
        {{"--db", "postgresql://kalvorin:sekret@127.0.0.1:1/scores"},
         "cannot open postgresql://kalvorin:***@127.0.0.1:1/scores: connection to server at "
         "\"127.0.0.1\", port 1 failed: Connection refused Is the server running"},
        // libpq quotes the whole address it cannot read, and a password it cannot decode.
        {{"--db", "postgresql://kalvorin:sekret@[::1:bad/kalvorin"},
         "cannot open postgresql://kalvorin:***@[::1:bad/kalvorin: "},
        {{"--db", "postgresql://kalvorin@127.0.0.1:1/k?password=sekret%zz"},
         "invalid percent-encoded token: \"***\""},
    };
    // A wrong password, where the test database asks for one (scripts/with-postgres's does, of
    // kalvorin_password).
    if (!testPostgresUrl().empty()) {
        const std::string wrong =
            testPostgresUrlAs("kalvorin_password", "sekret", testPostgresServer().port);
        try {
            pqxx::connection letIn(wrong);
        } catch (const std::exception&) {
            cases.push_back({{"--db", wrong}, "password authentication failed"});
        }
    }
    for (const Case& c : cases) {
        ServerProcess server(withDefaults(c.flags));
        EXPECT_EQ(server.port(), 0);
        EXPECT_NE(server.exitStatus(), 0);
        const std::string said = server.errors();
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(said.find("sekret"), std::string::npos) << said;
        EXPECT_EQ(said.rfind("kalvorin-score-server: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(said.find('\t'), std::string::npos) << said;
    }
}

// The database lost once the server runs: the listening connection and each request that needs
// the database say so, each in one line, without the address's password.
TEST(ServerProcess, ADatabaseLostLaterIsToldOneLineAtATimeWithoutThePassword) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    const TestPostgresServer database = testPostgresServer();
    TcpRelay relay(database.host, database.port);
    ServerProcess server(
        {"--listen", "127.0.0.1:0", "--db", schema.urlThrough(relay.port(), "sekret"), "--quiet"});
    ASSERT_GT(server.port(), 0) << server.errors();
    auto friendsStatus = [&] {
        RawConnection c{std::uint16_t(server.port())};
        c.send(formPost("/k/friends", "fbFacebookIds=1,2"));
        return statusOf(c.readResponse());
    };
    EXPECT_EQ(friendsStatus(), 200);
    // The listening connection opens in the background: the process has heard the database once
    // it has, and no connection opened through the relay for a second says it has.
    for (auto [seen, since] = std::pair{relay.accepted(), std::chrono::steady_clock::now()};
         std::chrono::steady_clock::now() - since < std::chrono::seconds(1);) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        if (relay.accepted() != seen)
            seen = relay.accepted(), since = std::chrono::steady_clock::now();
    }

    relay.close();
    // Until the process notices that its listening connection is gone it may still answer from
    // what it remembers; once it has, the cached reading connection finds the drop and a new one
    // is refused.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (server.errors().find("not hearing") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(friendsStatus(), 503);
    EXPECT_EQ(friendsStatus(), 503);
    server.signal(SIGTERM);
    EXPECT_EQ(server.exitStatus(), 0);

    const std::string said = server.errors();
    EXPECT_NE(said.find("not hearing the uploads committed on the database"), std::string::npos)
        << said;
    EXPECT_NE(said.find("cannot reach the database: connection to server at"), std::string::npos)
        << said;
    EXPECT_EQ(said.find("sekret"), std::string::npos) << said;
    std::istringstream lines(said);
    for (std::string line; std::getline(lines, line);)
        EXPECT_EQ(line.rfind("kalvorin-score-server: ", 0), 0u) << said;
}

// An operator's typing mistake: status 2 and one line that names it, before anything starts.
TEST(ServerProcess, CommandLineMistakesExitTwoWithOneLineAndVersionIsTheGames) {
    struct Case {
        std::vector<std::string> flags;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--no-such-flag"}, "unknown option --no-such-flag"},
        {{"--help", "--no-such-flag"}, "unknown option --no-such-flag"},
        {{"scores.db"}, "unexpected argument \"scores.db\""},
        {{"--workers", "-2"}, "--workers: takes a whole number from 0 to 256"},
        // The bound, not the hundred thousand threads that would take the machine should this
        // check ever fail.
        {{"--workers", "257"}, "--workers: takes a whole number from 0 to 256"},
        {{"--db-connections", "0"}, "--db-connections: takes a whole number from 1 to 40"},
        {{"--db-connections", "41"}, "--db-connections: takes a whole number from 1 to 40"},
        // SQLite's temporary database, gone with every score at exit.
        {{"--db", ""}, "--db wants an SQLite file or a postgresql:// address"},
        {{"--picture-base", ""}, "--picture-base wants an http:// or https:// address"},
        {{"--picture-base", "nan"}, "--picture-base wants an http:// or https:// address"},
        {{"--picture-base", "https://"}, "--picture-base wants an http:// or https:// address"},
        {{"--db", "a.db", "--db", "b.db"}, "--db is given more than once"},
        {{"--listen", "127.0.0.1:0", "--listen", "127.0.0.1:0"},
         "--listen is given more than once"},
        {{"--workers", "4", "--workers", "8"}, "--workers is given more than once"},
        {{"--quiet", "--quiet"}, "--quiet is given more than once"},
        {{"--uploads-per-id", "many"}, "--uploads-per-id: takes a number of 0 or more"},
        {{"--token-memory", "-1"}, "--token-memory: takes a whole number from 0"},
        {{"--drain-ms", "1.5"}, "--drain-ms: takes a whole number from 0"},
        {{"--db-connections"}, "--db-connections needs a value"},
        {{"--listen", "127.0.0.1"}, "--listen: takes ADDR:PORT"},
        {{"--listen", "localhost:80"}, "--listen: takes an IP address and a port"},
        {{"--listen", "127.0.0.1:65536"}, "--listen: takes an IP address and a port"},
        {{"--verify-url", "file:///etc/passwd"}, "--verify-url wants an http://"},
        {{"--trusted-proxy", "localhost"}, "--trusted-proxy: takes an IPv4 or IPv6 address"},
        {{"--trusted-proxy", "nan"}, "--trusted-proxy: takes an IPv4 or IPv6 address"},
        {{"--trusted-proxy", ""}, "--trusted-proxy: takes an IPv4 or IPv6 address"},
        {{"--trusted-proxy=10.0.0.1/8"}, "--trusted-proxy: takes an IPv4 or IPv6 address"},
    };
    for (const Case& c : cases) {
        ServerProcess server(withDefaults(c.flags));
        EXPECT_EQ(server.port(), 0) << c.says;
        EXPECT_EQ(server.exitStatus(), 2) << c.says;
        const std::string said = server.errors();
        EXPECT_EQ(said.rfind("kalvorin-score-server: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
    }

    // --help tells the ranges that the refusals tell.
    ServerProcess help({"--help"});
    const std::string helpText = help.firstLine() + help.restOfOutput();
    EXPECT_EQ(help.exitStatus(), 0);
    for (const char* range : {"from 0 to 256", "from 1 to 40"})
        EXPECT_NE(helpText.find(range), std::string::npos) << range << "\n" << helpText;

    const char* gameArgs[] = {"kalvorin", "--version"};
    const std::string game = parseCommandLine(2, gameArgs).output;
    ASSERT_EQ(game.rfind("kalvorin ", 0), 0u) << game;
    ServerProcess version({"--version"});
    EXPECT_EQ(version.exitStatus(), 0);
    EXPECT_EQ(version.firstLine(), "kalvorin-score-server " + game.substr(9));
    EXPECT_EQ(version.errors(), "");
}

TEST(ServerProcess, SigtermLetsTheUploadInFlightFinishThenExits) {
    ScriptedVerifier network;
    network.script({200, "application/json", R"({"id":"5"})"}, 700);
    const auto dir = freshDirectory();
    const std::string db = dir / "scores.db";
    {
        ServerProcess server(
            {"--listen", "127.0.0.1:0", "--db", db, "--verify-url", network.url()});
        ASSERT_GT(server.port(), 0) << server.errors();
        RawConnection c{std::uint16_t(server.port())};
        c.send(uploadOf("5", "300", "t"));
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        server.signal(SIGTERM);
        EXPECT_EQ(statusOf(c.readResponse(5000)), 200);
        EXPECT_EQ(server.exitStatus(), 0) << server.errors();
        EXPECT_NE(server.errors().find("POST /k/upload 200"), std::string::npos);
        EXPECT_EQ(server.errors().find("fbToken"), std::string::npos);
    }
    scores::SqliteScoreStore store(db);
    EXPECT_EQ(store.find("5")->points, 300);
    std::filesystem::remove_all(dir);
}

// A loopback port that takes connections and never says a word, as a database that hangs.
class SilentListener {
  public:
    SilentListener() {
        const LoopbackListener listener = listenOnLoopback(8);
        fd_ = listener.fd;
        port_ = listener.port;
    }
    ~SilentListener() {
        for (int fd : taken_) ::close(fd);
        ::close(fd_);
    }
    SilentListener(const SilentListener&) = delete;
    SilentListener& operator=(const SilentListener&) = delete;
    int port() const { return port_; }
    // Whether someone connected within the time; the connection is held open and unanswered.
    bool connected(std::chrono::milliseconds limit) {
        pollfd p{fd_, POLLIN, 0};
        if (::poll(&p, 1, int(limit.count())) != 1) return false;
        taken_.push_back(::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC));
        return taken_.back() >= 0;
    }

  private:
    int fd_ = -1, port_ = 0;
    std::vector<int> taken_;
};

// Waits up to ten seconds for the child's end: its exit status, or -1 when it still runs.
int exitStatusOf(ChildProcess& child) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    int status = 0;
    while (!child.ended(&status) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return child.ended(&status) && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string contentsOf(const std::filesystem::path& file) {
    std::ifstream in(file);
    return {std::istreambuf_iterator<char>(in), {}};
}

// The operator's stop before the server serves is not put off until it does: here it waits for a
// database that took the connection and never answers.
TEST(ServerProcess, SigtermWhileTheDatabaseDoesNotAnswerEndsTheStart) {
    SilentListener database;
    const auto dir = freshDirectory();
    ChildProcess server(
        {KALVORIN_SCORE_SERVER_BINARY, "--listen", "127.0.0.1:0", "--db",
         "postgresql://kalvorin@127.0.0.1:" + std::to_string(database.port()) + "/scores"},
        {}, dir / "server.log", dir / "server.out");
    ASSERT_TRUE(database.connected(std::chrono::seconds(10))) << contentsOf(dir / "server.log");
    server.signal(SIGTERM);
    EXPECT_EQ(exitStatusOf(server), 0) << contentsOf(dir / "server.log");
    EXPECT_EQ(contentsOf(dir / "server.log"),
              "kalvorin-score-server: stopped before it began serving\n");
    EXPECT_EQ(contentsOf(dir / "server.out"), "");
    if (!server.ended()) server.signal(SIGKILL);  // a server that does not hear SIGTERM
    server.stop(std::chrono::milliseconds(0));
    std::filesystem::remove_all(dir);
}

// The first SIGTERM lets the requests in flight finish; a second does not wait for them.
TEST(ServerProcess, ASecondSigtermEndsTheDrainAtOnce) {
    std::atomic<bool> asked{false};
    scores::HttpServer network([&](const scores::HttpRequestIn&) {
        asked = true;
        std::this_thread::sleep_for(std::chrono::seconds(3));
        return scores::HttpResponseOut{200, "application/json", R"({"id":"5"})"};
    });
    std::string error;
    ASSERT_TRUE(network.start("127.0.0.1:0", error)) << error;
    const auto dir = freshDirectory();
    ServerProcess server({"--listen", "127.0.0.1:0", "--db", dir / "scores.db", "--verify-url",
                          "http://127.0.0.1:" + std::to_string(network.port()) + "/me",
                          "--drain-ms", "60000"});
    ASSERT_GT(server.port(), 0) << server.errors();
    RawConnection c{std::uint16_t(server.port())};
    c.send(uploadOf("5", "300", "t"));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!asked && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_TRUE(asked);
    server.signal(SIGTERM);
    while (server.errors().find("stopping") == std::string::npos &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    server.signal(SIGTERM);
    EXPECT_EQ(server.exitStatus(), 0) << server.errors();
    EXPECT_NE(server.errors().find("kalvorin-score-server: stopped at once; the requests still in "
                                   "flight were not answered\n"),
              std::string::npos)
        << server.errors();
    EXPECT_NE(statusOf(c.readResponse(5000)), 200);
    std::filesystem::remove_all(dir);
}

// The server as the game meets it, on either store.
class ServerProcessOn : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            SKIP_WITHOUT_POSTGRES();
            schema.emplace();
            db = schema->url();
        } else {
            dir = freshDirectory();
            db = dir / "scores.db";
        }
    }
    void TearDown() override {
        if (!dir.empty()) std::filesystem::remove_all(dir);
    }
    std::optional<TestSchema> schema;
    std::filesystem::path dir;
    std::string db;
};

INSTANTIATE_TEST_SUITE_P(Stores, ServerProcessOn, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(ServerProcessOn, KeepsTheHighestTotalUpToTheCapAndAnswersTheLargestFriendsList) {
    FakeVerifier network;
    ServerProcess server(
        {"--listen", "127.0.0.1:0", "--db", db, "--verify-url", network.url(), "--quiet"});
    ASSERT_GT(server.port(), 0) << server.errors();
    const std::uint16_t port = std::uint16_t(server.port());
    auto upload = [&](const std::string& id, std::int64_t points, const std::string& name) {
        RawConnection c{port};
        c.send(
            formPost("/k/upload", rt::HttpClient::encodeForm({{"fbId", id},
                                                              {"fbUsername", name},
                                                              {"fbPoints", std::to_string(points)},
                                                              {"fbEmail", "ann@mail.test"},
                                                              {"fbLocation", "xx_Annland"},
                                                              {"fbGender", "gender-of-ann"},
                                                              {"fbToken", network.tokenFor(id)}})));
        return statusOf(c.readResponse());
    };
    const std::int64_t cap = scores::mostPointsAPlayerCanHold();
    const std::string longestId(scores::kLongestFriendIdDigits, '7');
    EXPECT_EQ(upload(longestId, cap + 1, "Ann"), 422);
    EXPECT_EQ(upload(longestId, cap, "Ann"), 200);
    EXPECT_EQ(upload(longestId, 72, "Ann B."), 200);  // reinstalled, shared again

    // The game's largest list, its ids as long as they come, ours among them.
    std::vector<std::string> ids;
    for (std::size_t i = 1; i < scores::kMostFriendIds; ++i)
        ids.push_back(std::to_string(10'000'000'000'000'000'000ULL + i));
    ids.insert(ids.begin() + 2500, longestId);
    std::string joined;
    for (const std::string& id : ids) joined += (joined.empty() ? "" : ",") + id;
    const std::string largest = rt::HttpClient::encodeForm({{"fbFacebookIds", joined}});
    ASSERT_EQ(largest.size(), scores::largestFriendsRequestBytes());
    RawConnection c{port};
    c.send(formPost("/k/friends", largest));
    const std::string answer = c.readResponse();
    ASSERT_EQ(statusOf(answer), 200) << answer.substr(0, 200);
    pugi::xml_document doc;
    doc.load_string(bodyOf(answer).c_str());
    const pugi::xml_node row = doc.document_element().child("fbuser");
    EXPECT_STREQ(row.child("username").text().as_string(), "Ann B.");
    EXPECT_EQ(row.child("points").text().as_llong(), cap);

    // One byte more is refused on its length alone, before any of it is read.
    RawConnection over{port};
    over.send(
        "POST /k/friends HTTP/1.1\r\nHost: 127.0.0.1\r\n"
        "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
        std::to_string(largest.size() + 1) + "\r\n\r\n");
    EXPECT_EQ(statusOf(over.readResponse()), 413);

    server.signal(SIGTERM);
    ASSERT_EQ(server.exitStatus(), 0) << server.errors();
    if (GetParam() == "sqlite") {
        // The fields nobody is shown were accepted and dropped: not a byte of them is kept.
        std::string kept;
        for (const std::string& file : {db, db + "-wal"}) {
            std::ifstream in(file, std::ios::binary);
            kept.append(std::istreambuf_iterator<char>(in), {});
        }
        ASSERT_NE(kept.find("Ann B."), std::string::npos);
        for (const char* dropped : {"ann@mail.test", "xx_Annland", "gender-of-ann"})
            EXPECT_EQ(kept.find(dropped), std::string::npos) << dropped;
    }
}

TEST(ServerProcess, TwoProcessesOnOnePostgresSeeEachOthersUploads) {
    SKIP_WITHOUT_POSTGRES();
    TestSchema schema;
    FakeVerifier network;
    const std::vector<std::string> flags = {"--listen",     "127.0.0.1:0", "--db",   schema.url(),
                                            "--verify-url", network.url(), "--quiet"};
    // Both start at once: the schema is created once, under the database's lock.
    ServerProcess a(flags), b(flags);
    ASSERT_GT(a.port(), 0) << a.errors();
    ASSERT_GT(b.port(), 0) << b.errors();

    RawConnection toA{std::uint16_t(a.port())}, toB{std::uint16_t(b.port())};
    toA.send(uploadOf("1", "100", network.tokenFor("1")));
    ASSERT_EQ(statusOf(toA.readResponse()), 200);
    toB.send(uploadOf("2", "200", network.tokenFor("2")));
    ASSERT_EQ(statusOf(toB.readResponse()), 200);
    EXPECT_EQ(friendsSeenBy(a.port(), "1,2"), "Player 2,Player 1");
    EXPECT_EQ(friendsSeenBy(b.port(), "2,1"), "Player 2,Player 1");

    // An upload through one replaces the total that the other answers: at once where it was
    // made, a moment later in the other, which hears of it from the database.
    toB.send(uploadOf("1", "300", network.tokenFor("1")));
    ASSERT_EQ(statusOf(toB.readResponse()), 200);
    EXPECT_EQ(friendsSeenBy(b.port(), "1,2"), "Player 1,Player 2");
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (friendsSeenBy(a.port(), "1,2") != "Player 1,Player 2" &&
           std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    EXPECT_EQ(friendsSeenBy(a.port(), "1,2"), "Player 1,Player 2");
}

}  // namespace
