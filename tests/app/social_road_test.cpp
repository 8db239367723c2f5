// The social road end to end: the game's executable driven through its headless runner and the
// score server's executable, both against the network played on loopback. A player logs in by
// the device code, the total is stored under the id the network vouches for, the friends' screen
// shows the server's rows; later runs find the login kept, lose it at start when the network has
// revoked it (the first tap then asks to log in), cancel a login and have an upload refused. Each
// failure is one line on the game's standard error, and no token is ever there.

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <sstream>

#include "runtime/scratch_dir.h"
#include "runtime/store/store.h"
#include "support/child_process.h"
#include "support/fake_network.h"
#include "support/json_value.h"
#include "support/score_server_process.h"

namespace {

using Poll = FakeNetwork::Poll;
constexpr const char* kShortLink = "https://k.example/get?a=1&b=2#top";

// One run of the game's executable, headless, on the test's folder.
class GameRun {
  public:
    explicit GameRun(const ScratchDir& dir)
        : process_({KALVORIN_BINARY, "--headless", "--seed", "1", "--store",
                    (dir / "progress.db").string(), "--config", (dir / "kalvorin.conf").string()},
                   {{"KALVORIN_FACEBOOK_APP_ID", FakeNetwork::kAppId},
                    {"KALVORIN_FACEBOOK_CLIENT_TOKEN", FakeNetwork::kClientToken},
                    {"HOME", dir.path().string()},
                    {"XDG_STATE_HOME", (dir / "state").string()},
                    {"XDG_DATA_HOME", (dir / "data").string()}},
                   dir / "game.log") {}
    ~GameRun() {
        process_.ask("quit");
        process_.stop();
    }

    Json ask(const std::string& command) {
        const std::string answer = process_.ask(command);
        EXPECT_EQ(answer.find("\"error\""), std::string::npos) << command << " -> " << answer;
        if (answer.empty()) throw std::runtime_error("no answer to " + command);
        return Json::parse(answer);
    }
    Json state() { return ask("state"); }
    // The runner's social state; the addresses opened since the last look are kept in opened.
    Json social() {
        Json s = ask("social")["social"];
        for (const Json& url : s["opened"].arr()) opened.push_back(url.str());
        return s;
    }
    std::vector<std::string> opened;
    std::string topView() {
        const Json s = state();
        return s["transition"].boolean() || s["views"].size() == 0 ? ""
                                                                   : s["views"].arr().back().str();
    }
    // Runs frames until `done` (the game's answers come in real time), for at most 30 s.
    bool until(const std::function<bool()>& done) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!done()) {
            if (std::chrono::steady_clock::now() > deadline) return false;
            ask("frames 1");
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        return true;
    }
    void intoTheGrid() {
        ask("frames 40");
        ask("tap myImage");
        ask("wait 1600");
        ASSERT_TRUE(until([&] { return topView() == "chooseLevel"; }));
        const Json shown = state();
        for (const Json& control : shown["controls"].arr())
            if (control["id"].str() == "dialogButton1") ratingAsked = true;
    }
    bool ratingAsked = false;
    // The points button up to the login dialog; returns what the runner shows of the login.
    Json tapPointsUntilTheDialog() {
        ask("tap pointsFB");
        Json login;
        EXPECT_TRUE(until([&] {
            login = social()["login"];
            return !login.isNull();
        }));
        return login;
    }

  private:
    ChildProcess process_;
};

class SocialRoad : public ::testing::Test {
  protected:
    void SetUp() override {
        network.addPlayer("42", {"Mia", "mia@test", "female", "de_DE", {"7", "8"}});
        network.addPlayer("7", {"Ann", "", "", "", {}});
        network.addPlayer("8", {"Bo", "", "", "", {}});
        server = std::make_unique<ScoreServerProcess>(dir.path(), network.verifyUrl(),
                                                      network.base() + "/pictures/");
        // The friends' totals, uploaded as their games would: every field, their own sessions.
        for (auto [id, name, points] : {std::tuple{"7", "Ann", "30"}, std::tuple{"8", "Bo", "50"}})
            ASSERT_EQ(
                server->upload(
                    std::string("fbId=") + id + "&fbUsername=" + name + "&fbPoints=" + points +
                    "&fbEmail=&fbLocation=en_GB&fbGender=&fbToken=" + network.issueToken(id)),
                200);
        std::string config;
        for (const std::string& line : {
                 "facebook_graph_address = " + network.graph(),
                 "score_server = " + server->base(),
                 "profile_picture_base = " + network.base() + "/pictures/",
                 "store_page_base = " + network.base() + "/store?id=",
                 std::string("promo_short_link = ") + kShortLink,
                 std::string("share_recipients = a+b@x.org,c@y.org"),
             })
            config += line + "\n";
        writeFile(dir / "kalvorin.conf", config);
        setPoints(70);
    }
    void setPoints(int points) {
        rt::Store store(dir / "progress.db");
        store.set("punkteFuerLevel3", points);
    }
    std::filesystem::path tokenFile() const {
        return dir / "state" / "kalvorin" / "facebook-login.json";
    }
    std::string storedFor(const std::string& id) { return server->friends(id); }
    // The game's standard error since the last look, every run's appended to the one before.
    std::string newLog() {
        const std::string all = readFile(dir / "game.log");
        const std::string fresh = all.substr(std::min(logSeen, all.size()));
        logSeen = all.size();
        return fresh;
    }
    // The run's standard error holds no token and, among its social lines, only `expected`.
    void expectLogged(const std::vector<std::string>& expected) {
        const std::string log = newLog();
        EXPECT_EQ(log.find("tok-"), std::string::npos) << log;
        std::vector<std::string> social;
        std::istringstream in(log);
        for (std::string line; std::getline(in, line);)
            if (line.find("Facebook") != std::string::npos ||
                line.find("score") != std::string::npos ||
                line.find("sharing") != std::string::npos)
                social.push_back(line);
        EXPECT_EQ(social, expected) << log;
    }
    size_t logSeen = 0;
    // How often the score server has asked the network whose a token is.
    size_t verifications() {
        const auto targets = network.targets();
        return size_t(std::count_if(targets.begin(), targets.end(), [](const std::string& t) {
            return t.rfind("/verify", 0) == 0;
        }));
    }

    ScratchDir dir;
    FakeNetwork network;
    std::unique_ptr<ScoreServerProcess> server;
};

TEST_F(SocialRoad, LoginUploadFriendsShareAndTheRunsAfter) {
    {
        SCOPED_TRACE("first run: the device login");
        network.script({Poll::Pending, Poll::Approve});
        GameRun run(dir);
        ASSERT_NO_FATAL_FAILURE(run.intoTheGrid());
        EXPECT_FALSE(run.ratingAsked);
        const Json login = run.tapPointsUntilTheDialog();
        EXPECT_EQ(login["code"].str(), FakeNetwork::kUserCode);
        EXPECT_EQ(run.opened, std::vector<std::string>{network.base() + "/device"});

        // Approved at the second poll, 5 s apart on the game's clock.
        run.ask("wait 5000");
        ASSERT_TRUE(run.until([&] { return run.social()["login"]["answeredPolls"].num() == 1; }));
        run.ask("wait 5000");
        ASSERT_TRUE(run.until([&] { return run.topView() == "fbHighscore"; }));
        EXPECT_EQ(network.polls(), 2);
        EXPECT_TRUE(run.social()["loggedIn"].boolean());

        const std::string mine = storedFor("42");
        EXPECT_NE(mine.find("<username>Mia</username>"), std::string::npos) << mine;
        EXPECT_NE(mine.find("<points>70</points>"), std::string::npos) << mine;

        Json rows;
        run.ask("wait 600");
        ASSERT_TRUE(run.until([&] {
            rows = run.state()["friends"]["rows"];
            return rows.size() == 2;
        }));
        std::vector<std::string> names = {rows[0]["username"].str(), rows[1]["username"].str()};
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"Ann", "Bo"}));
        EXPECT_EQ(run.state()["friends"]["ids"].str(), "7,8");
        ASSERT_TRUE(run.until([&] { return run.state()["friends"]["myName"].str() == "Mia"; }));

        run.opened.clear();
        run.ask("tap shareBtn");
        run.ask("tap twitter");
        run.ask("tap email");
        run.social();
        const std::vector<std::string>& shared = run.opened;
        ASSERT_EQ(shared.size(), 2u);
        EXPECT_EQ(
            shared[0],
            "https://twitter.com/intent/tweet?text=Kalvorin%3A%20Check%20out%20one%20of%20the"
            "%20best%20game%20for%20your%20phone%3A%20https%3A%2F%2Fk.example%2Fget%3Fa%3D1%26"
            "b%3D2%23top");
        EXPECT_EQ(shared[1].rfind("mailto:a%2Bb@x.org,c@y.org?subject=Mobile%20Game%20-%20"
                                  "Kalvorin&body=Check%20out",
                                  0),
                  0u)
            << shared[1];
    }
    struct stat st {};
    ASSERT_EQ(stat(tokenFile().c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    const std::string saved = readFile(tokenFile());
    const std::string token = saved.substr(saved.find("tok-42-"), 8);
    expectLogged({});
    EXPECT_EQ(readFile(dir / "server.log").find(token), std::string::npos);
    EXPECT_EQ(readFile(dir / "server.out").find(token), std::string::npos);

    {
        SCOPED_TRACE("second run: still logged in");
        setPoints(80);
        GameRun run(dir);
        ASSERT_NO_FATAL_FAILURE(run.intoTheGrid());
        EXPECT_TRUE(run.social()["loggedIn"].boolean());
        run.ask("tap pointsFB");
        ASSERT_TRUE(run.until([&] { return run.topView() == "fbHighscore"; }));
        EXPECT_EQ(network.polls(), 2) << "no second login";
        EXPECT_NE(storedFor("42").find("<points>80</points>"), std::string::npos);
    }
    expectLogged({});
    {
        SCOPED_TRACE("third run: the network no longer takes the token");
        network.revokeAll();
        GameRun run(dir);
        // Found out at start, before any tap: the first tap asks to log in.
        ASSERT_TRUE(run.until([&] { return !run.social()["checkingLogin"].boolean(); }));
        EXPECT_FALSE(run.social()["loggedIn"].boolean());
        EXPECT_FALSE(std::filesystem::exists(tokenFile()));
        ASSERT_NO_FATAL_FAILURE(run.intoTheGrid());
        const Json login = run.tapPointsUntilTheDialog();
        EXPECT_EQ(login["code"].str(), FakeNetwork::kUserCode);
        run.ask("tap loginButton1");
        ASSERT_TRUE(run.until([&] { return run.social()["login"].isNull(); }));
    }
    expectLogged(
        {"kalvorin: Facebook no longer accepts the saved login; it is dropped, and the "
         "next share asks to log in again",
         "kalvorin: the Facebook login was cancelled by the player"});
    {
        SCOPED_TRACE("fourth run: a cancelled login");
        network.script({Poll::Approve});
        GameRun run(dir);
        ASSERT_NO_FATAL_FAILURE(run.intoTheGrid());
        // The fourth launch and the fourth trip into the grid: the rating prompt asks, and its
        // "yes" opens the store page.
        ASSERT_TRUE(run.ratingAsked);
        run.ask("tap dialogButton1");
        run.social();
        EXPECT_EQ(run.opened,
                  std::vector<std::string>{network.base() + "/store?id=org.kalvorin.game"});
        run.tapPointsUntilTheDialog();
        run.ask("tap loginButton1");
        run.ask("wait 6000");
        EXPECT_TRUE(run.social()["login"].isNull());
        EXPECT_FALSE(run.social()["loggedIn"].boolean());
        EXPECT_EQ(run.topView(), "chooseLevel");
        EXPECT_EQ(network.polls(), 2);
    }
    expectLogged({"kalvorin: the Facebook login was cancelled by the player"});
    {
        SCOPED_TRACE("fifth run: a session that is someone else's has its upload refused");
        setPoints(90);
        network.script({Poll::Approve}, "99");                   // the token is 99's ...
        network.answerMeWith(R"({"id": "42", "name": "Mia"})");  // ... the profile says 42
        GameRun run(dir);
        ASSERT_NO_FATAL_FAILURE(run.intoTheGrid());
        run.tapPointsUntilTheDialog();
        run.ask("wait 5000");
        const size_t checks = verifications();
        ASSERT_TRUE(run.until([&] { return verifications() > checks; }));
        // Time for the refusal to come back, and for a friends list that must not come.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(500);
        run.until([&] { return std::chrono::steady_clock::now() > end; });
        EXPECT_TRUE(run.social()["loggedIn"].boolean());
        EXPECT_EQ(run.topView(), "chooseLevel");
        EXPECT_NE(storedFor("42").find("<points>80</points>"), std::string::npos);
    }
    expectLogged({"kalvorin: the score upload failed (HTTP status 403)"});
}

// Without the network's identifiers the game runs as on a device without it, and says so once.
TEST(SocialRoadOff, AStartWithoutTheNetworkConfiguredSaysSharingIsOff) {
    ScratchDir dir;
    ChildProcess game({KALVORIN_BINARY, "--headless", "--store", (dir / "progress.db").string()},
                      {{"HOME", dir.path().string()}}, dir / "game.log");
    EXPECT_NE(game.ask("frames 2").find("\"ok\""), std::string::npos);
    game.ask("quit");
    game.stop();
    const std::string log = readFile(dir / "game.log");
    const std::string line =
        "kalvorin: sharing is off: no Facebook application id and client token are configured "
        "(facebook_app_id, facebook_client_token; see settings.md in the game's documentation)\n";
    const auto at = log.find(line);
    ASSERT_NE(at, std::string::npos) << log;
    EXPECT_EQ(log.find("sharing", at + line.size()), std::string::npos) << "told twice: " << log;
}

}  // namespace
