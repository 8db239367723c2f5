// The network's component as the game chooses it from the settings, against the network played
// on loopback: the device login and its waiting, the permissions it asks for, the kept token and
// its check at start, the profile and friends requests, answers that are no answers or hostile,
// and the one line the operator is told for every failure.

#include "runtime/social/graph_social.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <ctime>

#include "runtime/device.h"
#include "runtime/scratch_dir.h"
#include "runtime/social/share_addresses.h"
#include "support/fake_network.h"
#include "support/game_fixture.h"
#include "support/local_score_server.h"
#include "views/score_upload.h"

namespace {

using Poll = FakeNetwork::Poll;

// What the component told, in order.
struct Heard {
    explicit Heard(rt::Social& s) {
        s.loggedIn.add(scope, rt::HandlerKey::token(this, 1),
                       [this] { events.push_back("loggedIn"); });
        s.loginCancelled.add(scope, rt::HandlerKey::token(this, 2),
                             [this] { events.push_back("loginCancelled"); });
        s.requestFailed.add(scope, rt::HandlerKey::token(this, 3),
                            [this] { events.push_back("requestFailed"); });
        s.requestResponse.add(scope, rt::HandlerKey::token(this, 4),
                              [this](const rt::SocialResponse& r) {
                                  events.push_back("response " + r.path);
                                  responses.push_back(r);
                              });
        s.loginChecked.add(scope, rt::HandlerKey::token(this, 5),
                           [this] { events.push_back("loginChecked"); });
    }
    std::vector<std::string> events;
    std::vector<rt::SocialResponse> responses;
    rt::Scope scope;
};

class Network : public ::testing::Test {
  protected:
    void SetUp() override {
        network.addPlayer("42",
                          {"Mia", "mia@test", "female", "de_DE", {"7", "8", "9", "10", "11"}});
        for (const char* id : {"7", "8", "9", "10", "11"})
            network.addPlayer(id, {std::string("F") + id, "", "", "", {}});
        start();
    }
    void start(std::string graph = "") {
        heard.reset();
        game.reset();
        GameOptions o;
        o.settingsText = std::string("facebook_app_id = ") + FakeNetwork::kAppId +
                         "\nfacebook_client_token = " + FakeNetwork::kClientToken +
                         "\nfacebook_graph_address = " + (graph.empty() ? network.graph() : graph) +
                         "\nfacebook_token_file = " + tokenFile().string() + "\n";
        game = std::make_unique<Game>(o);
        // Listening before the first frame: a kept login's check that fails at once (a refused
        // connection) ends within that frame.
        heard = std::make_unique<Heard>(social());
        game->frames(1);  // the start-up's steps, the network's set-up among them
    }
    rt::GraphSocial& social() { return dynamic_cast<rt::GraphSocial&>(*game->chosenSocial); }
    std::filesystem::path tokenFile() const { return dir / "state" / "login.json"; }
    // Lets answers in without moving the clock, until `done`.
    bool until(const std::function<bool()>& done) {
        return pumpUntil([&] { game->platform->clock.drainPosted(); }, done);
    }
    bool heardEvent(const std::string& e) {
        return std::find(heard->events.begin(), heard->events.end(), e) != heard->events.end();
    }
    void call(const std::function<void()>& fn) { game->platform->clock.dispatch(fn); }
    Json socialState() { return Json::parse(game->ok("social"))["social"]; }
    // The operator's lines told since `from` lines had been told.
    std::vector<std::string> linesSince(size_t from) {
        std::vector<std::string> lines;
        std::istringstream in(game->diagnostics.str());
        for (std::string line; std::getline(in, line);) lines.push_back(line);
        return {lines.begin() + std::ptrdiff_t(std::min(from, lines.size())), lines.end()};
    }
    size_t linesTold() { return linesSince(0).size(); }
    // Exactly one line was told since `from`, and it says `what`.
    void expectOneLine(size_t from, const std::string& what) {
        const auto lines = linesSince(from);
        ASSERT_EQ(lines.size(), 1u) << game->diagnostics.str();
        EXPECT_NE(lines[0].find(what), std::string::npos) << lines[0];
        EXPECT_EQ(lines[0].find("tok-"), std::string::npos) << "a token was told";
    }
    // A run that finds the login of the last one: start, and wait for the network's check of it.
    void startWithTheKeptLogin(std::string graph = "") {
        start(std::move(graph));
        ASSERT_TRUE(until([&] { return !socialState()["checkingLogin"].boolean(); }));
    }
    int answeredPolls() {
        const Json s = socialState();
        return s["login"].isNull() ? -1 : int(s["login"]["answeredPolls"].num());
    }
    // Login until the dialog shows.
    void beginLogin() {
        call([&] { social().login("user_likes,email"); });
        ASSERT_TRUE(until([&] { return social().loginPrompt().has_value(); }));
    }
    // Runs the clock to the next poll and lets its answer in.
    void nextPoll() {
        const int before = answeredPolls();
        const double interval = socialState()["login"]["intervalMs"].num();
        game->waitMs(interval);
        ASSERT_TRUE(until([&] { return answeredPolls() != before; }));
    }
    void logIn() {
        network.script({Poll::Approve});
        beginLogin();
        game->waitMs(5000);
        ASSERT_TRUE(until([&] { return heardEvent("loggedIn"); }));
        heard->events.clear();
    }

    ScratchDir dir;
    FakeNetwork network;
    std::unique_ptr<Game> game;
    std::unique_ptr<Heard> heard;
};

TEST_F(Network, DeviceLoginShowsTheCodeOpensTheAddressAndWaitsAsTheNetworkAsks) {
    network.script({Poll::Pending, Poll::SlowDown, Poll::Approve});
    beginLogin();
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(network.lastScope(), "user_likes,email,user_friends");
    const Json shown = socialState();
    EXPECT_TRUE(shown["supported"].boolean());
    EXPECT_EQ(shown["login"]["code"].str(), FakeNetwork::kUserCode);
    EXPECT_EQ(shown["login"]["address"].str(), network.base() + "/device");
    ASSERT_EQ(shown["opened"].size(), 1u);
    EXPECT_EQ(shown["opened"][0].str(), network.base() + "/device");
    EXPECT_NE(game->platform->stage.findControl("loginButton1"), nullptr);

    // Nothing is asked before the network's interval; "slow down" adds 5 s to it.
    game->waitMs(4990);
    EXPECT_EQ(network.polls(), 0);
    ASSERT_NO_FATAL_FAILURE(nextPoll());  // pending
    EXPECT_EQ(socialState()["login"]["intervalMs"].num(), 5000);
    ASSERT_NO_FATAL_FAILURE(nextPoll());  // slow down
    EXPECT_EQ(socialState()["login"]["intervalMs"].num(), 10000);
    game->waitMs(9990);
    EXPECT_EQ(network.polls(), 2);
    game->waitMs(10);
    ASSERT_TRUE(until([&] { return heardEvent("loggedIn"); }));
    EXPECT_EQ(heard->events, std::vector<std::string>{"loggedIn"});
    EXPECT_TRUE(social().isLoggedIn());
    EXPECT_EQ(social().accessToken().rfind("tok-42-", 0), 0u);
    EXPECT_TRUE(socialState()["login"].isNull());
    EXPECT_EQ(game->platform->stage.findControl("loginButton1"), nullptr);
}

// A poll the network does not answer is no reason to end a login the player may be approving in
// the browser at that moment: the component asks again, less often.
TEST_F(Network, APollWithoutAnAnswerIsAskedAgainLater) {
    network.script({Poll::Unavailable, Poll::Approve});
    beginLogin();
    const size_t told = linesTold();
    ASSERT_NO_FATAL_FAILURE(nextPoll());
    EXPECT_TRUE(heard->events.empty());
    EXPECT_EQ(socialState()["login"]["intervalMs"].num(), 10000);
    expectOneLine(told, "Facebook had trouble answering (HTTP status 503); asking again in 10 s");
    game->waitMs(10000);
    ASSERT_TRUE(until([&] { return heardEvent("loggedIn"); }));
    EXPECT_EQ(network.polls(), 2);
}

TEST_F(Network, LoginEndsCancelledOnExpiryRefusalOrTheCancelButtonAndFailsOnGarbage) {
    struct Case {
        const char* name;
        std::vector<Poll> script;
        int expiresIn;
        bool tapCancel;
        const char* event;
        int polls;
        const char* told;
    };
    const char* expired = "login code expired before the player entered it";
    const std::vector<Case> cases = {
        {"expired by the clock", {}, 12, false, "loginCancelled", 2, expired},
        {"expired by the network",
         {Poll::Pending, Poll::Expired},
         300,
         false,
         "loginCancelled",
         2,
         expired},
        {"refused", {Poll::Refused}, 300, false, "loginCancelled", 1, "Facebook refused the login"},
        {"cancel button",
         {Poll::Approve},
         300,
         true,
         "loginCancelled",
         0,
         "cancelled by the player"},
        {"garbage", {Poll::Garbage}, 300, false, "requestFailed", 1, "answer cannot be read"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        network.script(c.script);
        network.setExpiresIn(c.expiresIn);
        start();
        const int before = network.polls();
        const size_t told = linesTold();
        beginLogin();
        if (c.tapCancel) game->ok("tap loginButton1");
        for (int i = 0; i < 4 && heard->events.empty(); ++i) {
            game->waitMs(5000);
            until([&] { return !heard->events.empty() || answeredPolls() > i; });
        }
        ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
        EXPECT_EQ(heard->events, std::vector<std::string>{c.event});
        EXPECT_EQ(network.polls() - before, c.polls);
        EXPECT_FALSE(social().isLoggedIn());
        EXPECT_EQ(game->platform->stage.findControl("loginButton1"), nullptr);
        expectOneLine(told, c.told);
    }
}

TEST_F(Network, ANetworkThatCannotBeReachedFailsTheLoginWithoutADialog) {
    start("http://127.0.0.1:1/v1");
    const size_t told = linesTold();
    call([&] { social().login("email"); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    EXPECT_EQ(heard->events, std::vector<std::string>{"requestFailed"});
    EXPECT_FALSE(social().loginPrompt());
    expectOneLine(told, "the Facebook login could not start: Facebook could not be reached");
}

// The game asks for the permissions it has always asked for; the network gets what it grants
// today, and the friends list that the friends' screen needs.
TEST_F(Network, TheLoginAsksTheNetworkForWhatItGrantsToday) {
    const std::vector<std::pair<std::string, std::string>> cases = {
        {scoreServer::kLoginPermissions, "user_likes,user_location,email,user_friends"},
        {"user_friends,email", "user_friends,email"},
        {" email , ,email,publish_actions,read_stream", "email,user_friends"},
        {"", "user_friends"},
    };
    for (const auto& [asked, sent] : cases) {
        SCOPED_TRACE(asked);
        start();
        call([&] { social().login(asked); });
        ASSERT_TRUE(until([&] { return social().loginPrompt().has_value(); }));
        EXPECT_EQ(network.lastScope(), sent);
    }
}

// A login kept from the last run is checked once at start, off the UI thread: one the network
// refuses is dropped then, so that the first share asks to log in; one that cannot be checked is
// kept. The check tells nobody but the operator.
TEST_F(Network, AKeptLoginIsCheckedAtStartAndDroppedOnlyWhenTheNetworkRefusesIt) {
    struct Case {
        const char* name;
        bool revoke, reachable, kept;
        const char* told;  // nullptr: nothing
    };
    const std::vector<Case> cases = {
        {"accepted", false, true, true, nullptr},
        {"network unreachable", false, false, true, "could not be checked"},
        {"revoked", true, true, false, "no longer accepts the saved login"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(tokenFile());
        start();
        ASSERT_NO_FATAL_FAILURE(logIn());
        if (c.revoke) network.revokeAll();
        startWithTheKeptLogin(c.reachable ? "" : "http://127.0.0.1:1/v1");
        EXPECT_EQ(social().isLoggedIn(), c.kept);
        EXPECT_EQ(std::filesystem::exists(tokenFile()), c.kept);
        // Only the check's end is told, to whoever waits for it (a share tapped meanwhile).
        EXPECT_EQ(heard->events, std::vector<std::string>{"loginChecked"});
        if (c.told)
            expectOneLine(0, c.told);
        else
            EXPECT_EQ(linesTold(), 0u) << game->diagnostics.str();
    }
    // The player's first tap after a dropped login opens the login dialog.
    beginLogin();
}

TEST_F(Network, TheTokenIsKeptForTheNextRunInAPrivateFileAndNeverInAnAddress) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    struct stat st {};
    ASSERT_EQ(stat(tokenFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    ASSERT_EQ(stat(tokenFile().parent_path().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0077, 0u);
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tokenFile().parent_path()), {}), 1)
        << "a temporary file was left behind";
    const std::string token = social().accessToken();

    startWithTheKeptLogin();  // the next run
    heard->events.clear();
    EXPECT_TRUE(social().isLoggedIn());
    EXPECT_EQ(social().accessToken(), token);
    call([&] { social().requestMe(); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    ASSERT_EQ(heard->events, std::vector<std::string>{"response me"});
    const rt::SocialProfile& me = heard->responses[0].profiles.at(0);
    EXPECT_EQ(me.id, "42");
    EXPECT_EQ(me.name, "Mia");
    EXPECT_EQ(me.email, "mia@test");
    EXPECT_EQ(me.gender, "female");
    EXPECT_EQ(me.properties.at("locale"), "de_DE");

    for (const std::string& target : network.targets())
        EXPECT_EQ(target.find(token), std::string::npos) << target;
    EXPECT_EQ(game->diagnostics.str().find(token), std::string::npos);
}

TEST_F(Network, FriendsFollowThePagesInTheNetworksOrder) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    call([&] { social().requestFriends(); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    ASSERT_EQ(heard->events, std::vector<std::string>{"response me/friends"});
    std::vector<std::string> ids;
    for (const auto& f : heard->responses[0].profiles) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"7", "8", "9", "10", "11"}));
    EXPECT_EQ(heard->responses[0].profiles[0].name, "F7");
}

TEST_F(Network, ATokenTheNetworkNoLongerTakesOrThatHasRunOutIsDropped) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    network.revokeAll();
    size_t told = linesTold();
    call([&] { social().requestFriends(); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    EXPECT_EQ(heard->events, std::vector<std::string>{"requestFailed"});
    EXPECT_FALSE(social().isLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(tokenFile()));
    expectOneLine(told, "no longer accepts the login (asked for the friends list)");

    // A kept token whose time is over counts for nothing at the next start.
    writeFile(tokenFile(), std::string("{\"app_id\":\"") + FakeNetwork::kAppId +
                               "\",\"access_token\":\"old\",\"expires_at\":1000}");
    start();
    EXPECT_FALSE(social().isLoggedIn());
    EXPECT_FALSE(std::filesystem::exists(tokenFile()));
    told = linesTold();
    call([&] { social().requestMe(); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    EXPECT_EQ(heard->events, std::vector<std::string>{"requestFailed"});
    expectOneLine(told, "nobody is logged in");

    // A damaged file is told (without its contents) and the player simply logs in again.
    writeFile(tokenFile(), "{\"access_token\": \"secret-in-a-broken-file\"");
    start();
    EXPECT_FALSE(social().isLoggedIn());
    EXPECT_NE(game->diagnostics.str().find("cannot be read"), std::string::npos);
    EXPECT_EQ(game->diagnostics.str().find("secret-in-a-broken-file"), std::string::npos);
}

TEST_F(Network, MalformedOrOversizedAnswersAreFailuresNeverResponses) {
    ASSERT_NO_FATAL_FAILURE(logIn());
    const std::vector<std::string> bodies = {
        "",
        "{",
        "{\"id\": \"42\", \"name\": \"Mi",
        "[1, 2]",
        "{\"name\": \"no id\"}",
        "{\"id\": \"4,2\"}",
        "{\"id\": {\"nested\": 1}}",
        "{\"id\": \"42\", \"pad\": \"" + std::string(70 * 1024, 'x') + "\"}",
    };
    for (const std::string& body : bodies) {
        SCOPED_TRACE(body.substr(0, 40));
        network.answerMeWith(body.empty() ? " " : body);
        heard->events.clear();
        const size_t told = linesTold();
        call([&] { social().graphRequest("me"); });
        ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
        EXPECT_EQ(heard->events, std::vector<std::string>{"requestFailed"});
        expectOneLine(told, "\"me\"");
    }
    EXPECT_TRUE(social().isLoggedIn()) << "a bad answer is no reason to drop the login";

    // A path that would leave the graph's address is not asked at all.
    heard->events.clear();
    call([&] { social().graphRequest("../me?access_token=x"); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    EXPECT_EQ(heard->events, std::vector<std::string>{"requestFailed"});
}

// Lifetimes no clock can count, or that are no lifetimes: the login goes through, and the token
// is kept for the next run, in every build (the sanitizers' included).
TEST_F(Network, HostileLifetimesNeitherEndTheLoginNorDropTheToken) {
    for (const char* lifetime :
         {"1e19", "1e300", "18446744073709551615", "-1e300", "-5", "0", "\"NaN\"", "null"}) {
        SCOPED_TRACE(lifetime);
        std::filesystem::remove(tokenFile());
        network.setExpiresIn(lifetime);
        network.setTokenLifetime(lifetime);
        start();
        ASSERT_NO_FATAL_FAILURE(logIn());
        const auto savedUntil = Json::parse(readFile(tokenFile()))["expires_at"].num();
        const double now = double(std::time(nullptr));
        EXPECT_TRUE(savedUntil == 0 || (savedUntil > now && savedUntil < now + 11 * 366 * 86400.0))
            << savedUntil;
        startWithTheKeptLogin();
        EXPECT_TRUE(social().isLoggedIn());
    }
}

// One friend the game cannot use (an id that is empty, holds a comma or a quote, is not the
// network's numeric id or is longer than 20 digits) is left out; the others are kept, in order.
TEST_F(Network, FriendsWithoutAUsableIdAreLeftOutAndTheOthersKept) {
    const std::string longest(20, '9');
    network.addPlayer(
        "42",
        {"Mia", "", "", "", {"7", "", "4,2", "4\"2", "abc", "-1", longest + "1", longest, "8"}});
    ASSERT_NO_FATAL_FAILURE(logIn());
    const size_t told = linesTold();
    call([&] { social().requestFriends(); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    ASSERT_EQ(heard->events, std::vector<std::string>{"response me/friends"});
    std::vector<std::string> ids;
    for (const auto& f : heard->responses[0].profiles) ids.push_back(f.id);
    EXPECT_EQ(ids, (std::vector<std::string>{"7", longest, "8"}));
    expectOneLine(told, "6 friends without a numeric id");
}

// The component keeps at most 5,000 friends, as many as the score server takes in one request.
TEST_F(Network, TheFriendsListStopsAtItsCap) {
    std::vector<std::string> many;
    for (size_t i = 0; i < rt::GraphSocial::kMaxFriends + 3; ++i)
        many.push_back(std::to_string(10000000000000000000ull + i));  // 20 digits
    network.addPlayer("42", {"Mia", "", "", "", many});
    network.setFriendsPageSize(100);
    ASSERT_NO_FATAL_FAILURE(logIn());
    call([&] { social().requestFriends(); });
    ASSERT_TRUE(until([&] { return !heard->events.empty(); }));
    ASSERT_EQ(heard->events, std::vector<std::string>{"response me/friends"});
    const auto& friends = heard->responses[0].profiles;
    ASSERT_EQ(friends.size(), rt::GraphSocial::kMaxFriends);
    EXPECT_EQ(friends.front().id, many.front());
    EXPECT_EQ(friends.back().id, many[rt::GraphSocial::kMaxFriends - 1]);
}

TEST_F(Network, TweetAndMailOpenEncodedAddresses) {
    call([&] {
        social().showTweetSheet("Tom & Jerry #1? 1+1 = 2\nZoë");
        social().showEmailComposer("Hi & bye?", {"a+b@x.org", "c@y.org"}, "Line 1\nLine 2 & #3 — ü",
                                   true);
    });
    const Json opened = socialState()["opened"];
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0].str(),
              "https://twitter.com/intent/tweet?text=Tom%20%26%20Jerry%20%231%3F%201%2B1%20%3D%202"
              "%0AZo%C3%AB");
    EXPECT_EQ(opened[1].str(),
              "mailto:a%2Bb@x.org,c@y.org?subject=Hi%20%26%20bye%3F&body=Line%201%0D%0ALine%202%20"
              "%26%20%233%20%E2%80%94%20%C3%BC");
    EXPECT_EQ(rt::mailAddress({}, "", "a\r\nb\rc"), "mailto:?subject=&body=a%0D%0Ab%0D%0Ac");
}

}  // namespace
