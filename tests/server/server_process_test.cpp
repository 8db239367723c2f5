// The built server program: its start-up errors, its stop on SIGTERM, and two processes that
// share one PostgreSQL database as they would behind one proxy.

#include "support/server_process.h"

#include <fcntl.h>
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <pugixml.hpp>
#include <thread>

#include "runtime/http/http_client.h"
#include "server/sqlite_score_store.h"
#include "support/fake_verifier.h"
#include "support/raw_http.h"
#include "support/scripted_verifier.h"
#include "support/test_postgres.h"

namespace {

std::string body(const std::string& answer) {
    return answer.substr(answer.find("\r\n\r\n") + 4);
}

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
    doc.load_string(body(c.readResponse()).c_str());
    std::string names;
    for (auto u : doc.document_element().children("fbuser"))
        names += std::string(names.empty() ? "" : ",") + u.child("username").text().as_string();
    return names;
}

std::filesystem::path freshDirectory() {
    std::string pattern = std::filesystem::temp_directory_path() / "kalvorin-srv-XXXXXX";
    return mkdtemp(pattern.data());
}

TEST(ServerProcess, SaysWhyItCannotStartAndShowsNoPassword) {
    struct Case {
        std::vector<std::string> flags;
        std::string says;
    };
    const std::vector<Case> cases = {
        {{"--db", "/nonexistent/dir/scores.db"}, "cannot open /nonexistent/dir/scores.db"},
        {{"--db", "postgresql://kalvorin:sekret@127.0.0.1:1/scores"},
         "cannot open postgresql://kalvorin:***@127.0.0.1:1/scores"},
        {{"--listen", "127.0.0.1"}, "--listen wants ADDR:PORT"},
        {{"--verify-url", "file:///etc/passwd"}, "--verify-url wants an http://"},
    };
    for (const Case& c : cases) {
        // A case's own flags come last and win; the database is never a file left behind.
        std::vector<std::string> flags = {"--listen", "127.0.0.1:0", "--db", ":memory:"};
        flags.insert(flags.end(), c.flags.begin(), c.flags.end());
        ServerProcess server(flags);
        EXPECT_EQ(server.port(), 0);
        EXPECT_NE(server.exitStatus(), 0);
        EXPECT_NE(server.errors().find(c.says), std::string::npos) << server.errors();
        EXPECT_EQ(server.errors().find("sekret"), std::string::npos);
    }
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

    // An upload through one replaces the total that the other answers.
    toB.send(uploadOf("1", "300", network.tokenFor("1")));
    ASSERT_EQ(statusOf(toB.readResponse()), 200);
    EXPECT_EQ(friendsSeenBy(a.port(), "1,2"), "Player 1,Player 2");
}

}  // namespace
