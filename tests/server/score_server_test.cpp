#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/http/http_client.h"
#include "support/local_score_server.h"

namespace {

using scores::HttpRequestIn;

HttpRequestIn post(const std::string& path, const std::string& body,
                   const std::string& type = "application/x-www-form-urlencoded") {
    return {"POST", path, {{"content-type", type}}, body};
}

std::string form(const rt::FormFields& fields) {
    return rt::HttpClient::encodeForm(fields);
}

rt::FormFields player(const std::string& id, const std::string& name, const std::string& points) {
    return {{"fbId", id},           {"fbUsername", name},    {"fbPoints", points},
            {"fbEmail", "a@b.test"}, {"fbLocation", "de_DE"}, {"fbGender", "female"}};
}

struct Row {
    std::string username, picture, points;
};

std::vector<Row> rows(const pugi::xml_node& answer) {
    std::vector<Row> out;
    for (pugi::xml_node u : answer.children("fbuser"))
        out.push_back({u.child("username").text().as_string(), u.child("picture").text().as_string(),
                       u.child("points").text().as_string()});
    return out;
}

TEST(ScoreService, UploadsAreStoredUnderTheIdAndFriendsComeBackHighestFirst) {
    LocalScoreServer s;
    // Names that look like SQL or markup are data, stored and answered as they came.
    const std::string sqlName = "Robert'); DROP TABLE players;--";
    const std::string markup = "<b>&amp; \"Ann\" & 'Bo'</b>";
    for (const auto& f : {player("1", sqlName, "40"), player("2", markup, "75"), player("3", "C", "5")})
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

    // A second upload of an id replaces its total; the table is still there.
    ASSERT_EQ(s.service.handle(post("/k/upload", form(player("3", "C", "90")))).status, 200);
    EXPECT_EQ(rows(s.friends("1,2,3"))[0].points, "90");
    EXPECT_EQ(s.store.find("1")->username, sqlName);
}

TEST(ScoreService, MalformedRequestsAreTurnedAwayAndChangeNothing) {
    LocalScoreServer s;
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
        {post("/k/upload", form(player("1", "A", "99999999999999"))), 400},
        {post("/k/upload", form(player("1", std::string(300, 'x'), "5"))), 400},
        {post("/k/upload", "fbId=%zz&fbPoints=1"), 400},
    };
    for (const Case& c : cases)
        EXPECT_EQ(s.service.handle(c.request).status, c.status) << c.request.path << " " << c.request.body;
    EXPECT_FALSE(s.store.find("1").has_value());
}

TEST(XmlEscape, LeavesNoMarkupAndNoCharacterXmlCannotHold) {
    EXPECT_EQ(scores::xmlEscape("a<b>&\"'\x01\tz"), "a&lt;b&gt;&amp;&quot;&apos;?\tz");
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
    auto up = fetch({server.base() + "/upload", player("7", "Zoë & co", "12"), true});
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
        {{server.base() + "/friends", {{"fbFacebookIds", ""}}, true, 10}, "an answer over the limit"},
        {{"http://127.0.0.1:1/k/friends", {}, true}, "a closed port"},
    };
    for (const Case& c : cases) {
        auto r = fetch(c.request);
        ASSERT_TRUE(r) << c.what;
        EXPECT_FALSE(r->ok) << c.what;
    }
}


}  // namespace
