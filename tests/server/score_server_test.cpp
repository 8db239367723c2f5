#include <gtest/gtest.h>

#include <chrono>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "runtime/clock.h"
#include "runtime/http/http_client.h"
#include "server/postgres_score_store.h"
#include "support/local_score_server.h"
#include "support/scripted_verifier.h"
#include "support/test_postgres.h"

namespace {

using scores::HttpRequestIn;

HttpRequestIn post(const std::string& path, const std::string& body,
                   const std::string& type = "application/x-www-form-urlencoded") {
    return {"POST", path, {{"content-type", type}}, body};
}

std::string form(const rt::FormFields& fields) {
    return rt::HttpClient::encodeForm(fields);
}

rt::FormFields player(const std::string& id, const std::string& name, const std::string& points,
                      const std::string& token) {
    return {{"fbId", id},
            {"fbUsername", name},
            {"fbPoints", points},
            {"fbEmail", "a@b.test"},
            {"fbLocation", "de_DE"},
            {"fbGender", "female"},
            {"fbToken", token}};
}

struct Row {
    std::string username, picture, points;
};

std::vector<Row> rows(const pugi::xml_node& answer) {
    std::vector<Row> out;
    for (pugi::xml_node u : answer.children("fbuser"))
        out.push_back({u.child("username").text().as_string(),
                       u.child("picture").text().as_string(),
                       u.child("points").text().as_string()});
    return out;
}

// The service's answers are the same whichever database keeps the scores.
class ScoreServiceOn : public ::testing::TestWithParam<std::string> {
  protected:
    void SetUp() override {
        if (GetParam() == "postgresql") {
            SKIP_WITHOUT_POSTGRES();
            schema.emplace();
            server.emplace(std::make_unique<scores::PostgresScoreStore>(schema->url(), 2));
        } else {
            server.emplace();
        }
    }
    std::optional<TestSchema> schema;
    std::optional<LocalScoreServer> server;
};

INSTANTIATE_TEST_SUITE_P(Stores, ScoreServiceOn, ::testing::Values("sqlite", "postgresql"),
                         [](const auto& info) { return info.param; });

TEST_P(ScoreServiceOn, UploadsAreStoredUnderTheIdAndFriendsComeBackHighestFirst) {
    LocalScoreServer& s = *server;
    // Names that look like SQL or markup are data, stored and answered as they came.
    const std::string sqlName = "Robert'); DROP TABLE players;--";
    const std::string markup = "<b>&amp; \"Ann\" & 'Bo'</b> \\\" \\u0041 Zoë 🎲";
    for (const auto& f : {player("1", sqlName, "40", s.network.tokenFor("1")),
                          player("2", markup, "75", s.network.tokenFor("2")),
                          player("3", "C", "5", s.network.tokenFor("3"))})
        ASSERT_EQ(s.service.handle(post("/k/upload", form(f))).status, 200);

    pugi::xml_node none = s.friends("");
    EXPECT_STREQ(none.child("nrRows").text().as_string(), "0");
    EXPECT_TRUE(rows(none).empty());

    pugi::xml_node one = s.friends("9,3,8");
    EXPECT_STREQ(one.child("nrRows").text().as_string(), "1");
    ASSERT_EQ(rows(one).size(), 1u);
    EXPECT_EQ(rows(one)[0].picture, std::string(LocalScoreServer::kPictureBase) + "3/picture");

    pugi::xml_node many = s.friends("1,2,3,2");
    EXPECT_STREQ(many.child("nrRows").text().as_string(), "3");
    const auto r = rows(many);
    ASSERT_EQ(r.size(), 3u);
    EXPECT_EQ(r[0].username, markup);
    EXPECT_EQ(r[0].points, "75");
    EXPECT_EQ(r[1].username, sqlName);
    EXPECT_EQ(r[2].username, "C");

    // A second upload of an id raises its total; the table is still there.
    ASSERT_EQ(
        s.service.handle(post("/k/upload", form(player("3", "C", "90", "token-of-3")))).status,
        200);
    EXPECT_EQ(rows(s.friends("1,2,3"))[0].points, "90");
    EXPECT_EQ(s.store.find("1")->username, sqlName);
}

// A player who reinstalls shares a lower total: the highest stays, the latest name shows.
TEST_P(ScoreServiceOn, EachIdKeepsItsHighestTotalAndItsLatestName) {
    LocalScoreServer& s = *server;
    const std::string token = s.network.tokenFor("1");
    ASSERT_EQ(s.service.handle(post("/k/upload", form(player("1", "Ann", "367", token)))).status,
              200);
    ASSERT_EQ(s.service.handle(post("/k/upload", form(player("1", "Ann B.", "72", token)))).status,
              200);
    auto r = rows(s.friends("1"));
    ASSERT_EQ(r.size(), 1u);
    EXPECT_EQ(r[0].username, "Ann B.");
    EXPECT_EQ(r[0].points, "367");

    // Uploads of one id at the same time, in any order: none of them lowers another's total.
    std::vector<std::thread> sharers;
    for (int t = 0; t < 8; ++t)
        sharers.emplace_back([&s, t] {
            for (int i = 0; i < 25; ++i) s.store.upload({"2", "Bo", (i * 8 + t) * 37 % 200});
        });
    for (std::thread& t : sharers) t.join();
    EXPECT_EQ(s.store.find("2")->points, 199);
}

TEST_P(ScoreServiceOn, MalformedRequestsAreTurnedAwayAndChangeNothing) {
    LocalScoreServer& s = *server;
    // The token is good: each request fails for its own fault.
    auto player = [&](const std::string& id, const std::string& name, const std::string& points) {
        return ::player(id, name, points, s.network.tokenFor(id));
    };
    // Every level won at the least time a win can show (its countdown), with the top random part.
    const std::int64_t most = scores::mostPointsAPlayerCanHold();
    ASSERT_EQ(most, 343'850);
    struct Case {
        HttpRequestIn request;
        int status;
    };
    const std::vector<Case> cases = {
        {{"GET", "/k/friends", {}, ""}, 405},
        {post("/k/other", ""), 404},
        {post("/k/upload", form(player("1", "A", "5")), "text/plain"), 415},
        {post("/k/upload", form(player("", "A", "5"))), 400},
        {post("/k/upload", form(player("1", "A", "5 OR 1=1"))), 400},
        {post("/k/upload", form(player("1", "A", "-3"))), 400},
        {post("/k/upload", form(player("1", "A", "12.5"))), 400},
        {post("/k/upload", form(player("1", "A", "1e3"))), 400},
        {post("/k/upload", form(player("1", "A", ""))), 400},
        {post("/k/upload", form(player("1", "A", "1000000000000"))), 422},
        {post("/k/upload", form(player("1", "A", "99999999999999999999999"))), 422},
        {post("/k/upload", form(player("1", "A", std::to_string(most + 1)))), 422},
        {post("/k/upload", form(player("1", "A", "687300"))), 422},  // every level in 1 s
        {post("/k/upload", form(player("1", std::string(300, 'x'), "5"))), 400},
        {post("/k/upload", form(player("1", "Ann\xff", "5"))), 400},          // not UTF-8
        {post("/k/upload", form(player("1", "Ann\xc0\xaf", "5"))), 400},      // overlong '/'
        {post("/k/upload", form(player("1", "Ann\xed\xa0\x80", "5"))), 400},  // a surrogate
        {post("/k/upload", form(player("1", "Ann\x01", "5"))), 400},          // a control
        {post("/k/upload", form(player("1,2", "A", "5"))), 400},
        {post("/k/friends", "fbFacebookIds=1,%FF"), 400},
        {post("/k/upload", form(::player("1", "A", "5", std::string(5000, 't')))), 400},
        {post("/k/upload", "fbId=%zz&fbPoints=1"), 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.service.handle(c.request).status, c.status)
            << c.request.path << " " << c.request.body;
    EXPECT_FALSE(s.store.find("1").has_value());

    // The most the levels give, and a name in any script, are taken.
    EXPECT_EQ(
        s.service
            .handle(post("/k/upload", form(player("1", "Zoë 山田 🙂", std::to_string(most)))))
            .status,
        200);
    EXPECT_EQ(s.store.find("1")->points, most);
}

int upload(LocalScoreServer& s, const rt::FormFields& fields) {
    return s.service.handle(post("/k/upload", form(fields))).status;
}

// Only the player whose session the token is may store under the id; what it stored stays put.
TEST_P(ScoreServiceOn, UploadIsStoredOnlyUnderTheIdThatTheTokenBelongsTo) {
    LocalScoreServer& s = *server;
    ASSERT_EQ(upload(s, player("1", "Ann", "5", s.network.tokenFor("1"))), 200);
    s.network.tokenFor("2");
    rt::FormFields noTokenField = player("1", "Eve", "999", "");
    noTokenField.pop_back();
    struct Case {
        rt::FormFields fields;
        const char* what;
    };
    const std::vector<Case> cases = {
        {player("1", "Eve", "999", "token-of-2"), "someone else's token"},
        {player("1", "Eve", "999", "forged"), "a token the network rejects"},
        {player("1", "Eve", "999", ""), "an empty token"},
        {noTokenField, "no token field"},
    };
    for (const Case& c : cases) EXPECT_EQ(upload(s, c.fields), 403) << c.what;
    EXPECT_EQ(s.store.find("1")->points, 5);
    EXPECT_EQ(s.store.find("1")->username, "Ann");

    // Characters that would end the query value or the address travel inside the one value.
    const std::string odd = "a&b#c d+é=";
    s.network.accept(odd, "1");
    EXPECT_EQ(upload(s, player("1", "Ann", "6", odd)), 200);
    EXPECT_EQ(s.network.lastQuery(), "fields=id&access_token=a%26b%23c%20d%2B%C3%A9%3D");
    EXPECT_EQ(s.store.find("1")->points, 6);
}

TEST(ScoreService, VerifiersAnswerDecidesAndAnOutageStoresNothing) {
    ScriptedVerifier network;
    struct Case {
        int status;
        std::string body;
        int delayMs;
        int upload;
    };
    const std::vector<Case> cases = {
        {200, R"({"name":"Ann","id":"1"})", 0, 200},
        {200, R"({"data":{"id":"2"},"list":[1,{"id":"2"}],"id":"1"})", 0, 200},
        {200, R"({"id":"2"})", 0, 403},
        {400, R"({"error":{"code":190}})", 0, 403},
        {200, R"({"data":{"id":"1"}})", 0, 503},  // an answer that names no one
        {200, "<html>1</html>", 0, 503},
        {500, R"({"id":"1"})", 0, 503},
        {302, "", 0, 503},                 // redirects are not followed
        {200, R"({"id":"1"})", 600, 503},  // no answer in time
        {200, R"({"id":"1","pad":")" + std::string(20000, 'x') + "\"}", 0, 503},  // too large
    };
    for (const Case& c : cases) {
        network.script({c.status, "application/json", c.body}, c.delayMs);
        scores::SqliteScoreStore store(":memory:");
        scores::GraphTokenVerifier verifier(network.url(), {300, 300});
        scores::ScoreService service(store, verifier, "");
        const auto answer = service.handle(post("/k/upload", form(player("1", "A", "5", "t"))));
        EXPECT_EQ(answer.status, c.upload) << c.status << " " << c.body;
        EXPECT_EQ(store.find("1").has_value(), c.upload == 200) << c.body;
    }

    scores::SqliteScoreStore store(":memory:");
    scores::GraphTokenVerifier nobody("http://127.0.0.1:1/me", {300, 300});
    scores::ScoreService service(store, nobody, "");
    EXPECT_EQ(service.handle(post("/k/upload", form(player("1", "A", "5", "t")))).status, 503);
    EXPECT_FALSE(store.find("1"));
}

TEST(TokenVerifier, ReadsTheTopLevelIdAndAddsTheTokenToTheQuery) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {R"( { "id" : 1234 } )", "1234"},
        {R"({"name":"a\"b}","id":"7"})", "7"},
        {R"({"id":"7")", ""},
        {R"([{"id":"7"}])", ""},
        {R"({"friends":{"id":"7"}})", ""},
        {"", ""},
    };
    for (const auto& [json, id] : cases) EXPECT_EQ(scores::jsonTopLevelId(json), id) << json;
    EXPECT_EQ(scores::GraphTokenVerifier("https://n.test/check").requestUrl("a b"),
              "https://n.test/check?access_token=a%20b");
}

TEST(XmlEscape, LeavesNoMarkupAndNoCharacterXmlCannotHold) {
    EXPECT_EQ(scores::xmlEscape("a<b>&\"'\x01\tz"), "a&lt;b&gt;&amp;&quot;&apos;?\tz");
    EXPECT_EQ(scores::xmlEscape("é\xff\xc3 \xef\xbf\xbf山"), "é?? ?山");
}

// A name stored before names were checked (or by another program) cannot spoil the friends'
// answer for everyone who lists that id.
TEST(ScoreService, FriendsAnswerIsWellFormedWhateverWasStored) {
    LocalScoreServer s;
    s.store.upload({"1", "Bad\xff\xfe\x01<b>", 5});
    s.store.upload({"2", "Good", 7});
    const auto answer = s.service.handle(post("/k/friends", "fbFacebookIds=1,2"));
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(answer.body.c_str())) << answer.body;
    const auto r = rows(doc.document_element());
    ASSERT_EQ(r.size(), 2u);
    EXPECT_EQ(r[1].username,
              "Bad??"
              "?<b>");
}

// The game's client against the server on loopback: answers come back through the clock.
class ClientAgainstServer : public ::testing::Test {
  protected:
    std::optional<rt::HttpResult> fetch(rt::HttpRequest request) {
        std::optional<rt::HttpResult> got;
        client.fetch(std::move(request), [&](const rt::HttpResult& r) { got = r; });
        EXPECT_FALSE(got) << "an answer must not arrive inside fetch()";
        EXPECT_TRUE(pumpUntil([&] { clock.drainPosted(); }, [&] { return got.has_value(); }));
        return got;
    }
    LocalScoreServer server;
    rt::Clock clock;
    rt::HttpClient client{clock, 2, {2000, 4000}};
};

TEST_F(ClientAgainstServer, UploadsAndReadsFriendsOverHttp) {
    auto health = fetch({server.base() + "/health", {}, false});
    ASSERT_TRUE(health && health->ok);
    EXPECT_EQ(health->body, "ok\n");
    auto up = fetch({server.base() + "/upload",
                     player("7", "Zoë & co", "12", server.network.tokenFor("7")), true});
    ASSERT_TRUE(up && up->ok) << (up ? up->error : "");
    auto fr = fetch({server.base() + "/friends", {{"fbFacebookIds", "7"}}, true});
    ASSERT_TRUE(fr && fr->ok);
    pugi::xml_document doc;
    ASSERT_TRUE(doc.load_string(fr->body.c_str()));
    EXPECT_EQ(rows(doc.document_element())[0].username, "Zoë & co");
}

TEST_F(ClientAgainstServer, FailuresAreReportedAsFailures) {
    struct Case {
        rt::HttpRequest request;
        const char* what;
    };
    const std::vector<Case> cases = {
        {{server.base() + "/nowhere", {}, true}, "a 404"},
        {{server.base() + "/friends", {}, false}, "a 405 for a GET"},
        {{"file:///etc/passwd", {}, false}, "a scheme other than http(s)"},
        {{"ftp://127.0.0.1/x", {}, false}, "ftp"},
        {{server.base() + "/friends", {{"fbFacebookIds", ""}}, true, 10},
         "an answer over the limit"},
        {{"http://127.0.0.1:1/k/friends", {}, true}, "a closed port"},
    };
    for (const Case& c : cases) {
        auto r = fetch(c.request);
        ASSERT_TRUE(r) << c.what;
        EXPECT_FALSE(r->ok) << c.what;
    }
}

}  // namespace
