// The sharing sequence of the grid, the trophy screen's Facebook icon and the friends' screen,
// against the score server on loopback and a social component that answers later.

#include <gtest/gtest.h>

#include <algorithm>

#include "runtime/device.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"
#include "support/fake_social.h"
#include "support/local_score_server.h"
#include "views/fbHighscore.h"
#include "views/grid_game.h"

namespace {

rt::SocialResponse me() {
    rt::SocialProfile p{"42", "Mia", "mia@test", "female", {{"locale", "de_DE"}}};
    return {"me", {p}};
}

rt::SocialResponse friendsOf(std::vector<std::string> ids) {
    rt::SocialResponse r{"me/friends", {}};
    for (auto& id : ids) r.profiles.push_back({id, "F" + id, "", "", {}});
    return r;
}

class Social : public ::testing::Test {
  protected:
    void SetUp() override {
        startGame();
        social.token = server.network.tokenFor("42");
        useServer(server.base());
    }
    void startGame() {
        grid.reset();
        grid = std::make_unique<GridGame>(
            std::vector<Preset>{num("punkteFuerLevel3", 70), num("punkteFuerLevel9", 30)}, &social);
        social.clock = &grid->game->platform->clock;
    }
    void useServer(const std::string& base) {
        grid->game->settings->loadText("score_server = " + base, "test", grid->game->diagnostics);
    }
    bool busy() { return grid->game->platform->device->busy(); }
    bool called(const std::string& c) {
        return std::find(social.calls.begin(), social.calls.end(), c) != social.calls.end();
    }
    // Lets posted answers (social and HTTP) in, a frame at a time, until `done`.
    bool until(const std::function<bool()>& done) {
        return pumpUntil([&] { grid->game->frames(1); }, done);
    }
    void settle() { grid->game->waitMs(400); }

    LocalScoreServer server;
    FakeSocial social;
    std::unique_ptr<GridGame> grid;
};

TEST_F(Social, LoggedOutPlayerGoesFromTheTapToTheFriendsScreen) {
    grid->show("chooseLevel");
    grid->game->ok("tap pointsFB");
    EXPECT_TRUE(busy());
    EXPECT_EQ(social.calls.back(), "login user_likes,user_location,publish_stream,email");

    social.answerLogin();
    grid->game->frames(1);
    EXPECT_EQ(social.calls.back(), "graph me");
    EXPECT_TRUE(busy());

    social.answer(me());
    grid->game->frames(1);
    EXPECT_FALSE(busy());
    // The upload carries the total as the grid shows it and the session's token, which the server
    // has checked with the network; its success asks for the friends.
    ASSERT_TRUE(until([&] { return called("friends"); }));
    EXPECT_EQ(server.network.lastQuery(), "fields=id&access_token=token-of-42");
    auto stored = server.store.find("42");
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->points, 100);
    EXPECT_EQ(stored->username, "Mia");
    // The profile's other fields travel too; the server drops them.
    EXPECT_NE(server.lastUploadBody().find("&fbEmail=mia%40test&fbLocation=de_DE&fbGender=female&"),
              std::string::npos)
        << server.lastUploadBody();

    social.answer(friendsOf({"7", "8"}));
    settle();
    EXPECT_EQ(grid->stack(),
              (std::vector<std::string>{"KalvorHomeView", "chooseLevel", "fbHighscore"}));
    EXPECT_EQ(std::any_cast<std::vector<std::string>>(grid->top<fbHighscore>().data),
              (std::vector<std::string>{"7", "8"}));
    // The friends' screen's own profile request is no business of the grid any more.
    EXPECT_TRUE(social.requestResponse.size() <= 1);
}

TEST_F(Social, LoggedInPlayerAsksForTheProfileOnly) {
    social.loggedInState = true;
    grid->show("chooseLevel");
    grid->game->ok("tap pointsFB");
    EXPECT_EQ(social.calls.back(), "me");
    EXPECT_EQ(social.loggedIn.size(), 0u);
}

TEST_F(Social, CancelledLoginOrFailedRequestOnlyRemovesTheBusyCursor) {
    for (bool cancel : {true, false}) {
        grid->show("chooseLevel");
        grid->game->ok("tap pointsFB");
        ASSERT_TRUE(busy());
        cancel ? social.answerLoginCancelled() : social.answerFailure();
        grid->game->frames(1);
        EXPECT_FALSE(busy());
        EXPECT_EQ(grid->stack().back(), "chooseLevel");
        EXPECT_FALSE(called("friends"));
    }
}

TEST_F(Social, FailedRefusedOrUnacknowledgedUploadEndsTheSequenceBeforeTheFriendsList) {
    // Answers with status 200 that are not the score server's acknowledgement.
    std::string hostileAnswer;
    scores::HttpServer hostile([&](const scores::HttpRequestIn&) {
        return scores::HttpResponseOut{200, "text/html", hostileAnswer};
    });
    std::string error;
    ASSERT_TRUE(hostile.start("127.0.0.1:0", error)) << error;
    const std::string hostileBase = "http://127.0.0.1:" + std::to_string(hostile.port()) + "/k";
    struct Case {
        std::string server, token, answer, told;
    };
    const std::string unacknowledged = "kalvorin: the score server did not acknowledge the upload";
    const std::vector<Case> cases = {
        // nothing listens there
        {"http://127.0.0.1:1/k", social.token, "", "kalvorin: the score upload failed ("},
        // someone else's session
        {server.base(), server.network.tokenFor("7"), "",
         "kalvorin: the score upload failed (HTTP status 403)"},
        {hostileBase, social.token, "<html><body><form>Hotel login</form></body></html>",
         unacknowledged},
        {hostileBase, social.token, "<upload><ok>0</ok></upload>", unacknowledged},
        {hostileBase, social.token, "<upload/>", unacknowledged},
        {hostileBase, social.token, "<friends><ok>1</ok></friends>", unacknowledged},
        {hostileBase, social.token, "<upload><ok>1x</ok></upload>", unacknowledged},
        {hostileBase, social.token, "Hotel login",
         "kalvorin: the score upload failed (the answer is not XML"},
    };
    for (const Case& c : cases) {
        // A game of its own each time: a grid left beneath would answer the profile too.
        startGame();
        useServer(c.server);
        hostileAnswer = c.answer;
        social.token = c.token;
        social.loggedInState = false;
        social.calls.clear();
        grid->show("chooseLevel");
        grid->game->ok("tap pointsFB");
        social.answerLogin();
        grid->game->frames(1);
        social.answer(me());
        grid->game->frames(1);
        // Long enough for the refused connection, the 403 or the answer to come back.
        const auto end = std::chrono::steady_clock::now() + std::chrono::milliseconds(300);
        pumpUntil([&] { grid->game->frames(1); },
                  [&] { return std::chrono::steady_clock::now() > end; });
        EXPECT_FALSE(called("friends")) << c.server << " " << c.answer;
        EXPECT_EQ(grid->stack().back(), "chooseLevel");
        // One line for the operator, and nothing of the session in it.
        const std::string told = grid->game->diagnostics.str();
        EXPECT_EQ(told.rfind(c.told, 0), 0u) << told;
        EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
        EXPECT_EQ(told.find(c.token), std::string::npos);
    }
    EXPECT_FALSE(server.store.find("42"));
}

TEST_F(Social, TrophyFacebookIconLogsInAndUploadsTheTotal) {
    grid->show("trophies");
    grid->game->ok("tap shareBtn");
    grid->game->ok("tap fb");
    EXPECT_EQ(social.calls.back(), "login user_likes,user_location,publish_stream,email");
    social.answerLogin();
    grid->game->frames(1);
    EXPECT_EQ(social.calls.back(), "me");
    social.answer(me());
    ASSERT_TRUE(until([&] { return server.store.find("42").has_value(); }));
    EXPECT_EQ(server.store.find("42")->points, 100);
    EXPECT_TRUE(grid->game->store->get("punkteFuerLevel40").isNumber());

    // Logged in now: the icon does nothing.
    const size_t before = social.calls.size();
    grid->game->ok("tap fb");
    EXPECT_EQ(social.calls.size(), before);
}

// A tap while the login kept from the last run is still being checked waits for the check: a
// login the network refused is asked for again at once, a kept one goes on to the profile. So the
// first tap after a revoked login opens the login, however early it comes.
TEST_F(Social, ATapWhileTheKeptLoginIsCheckedWaitsForTheCheck) {
    struct Case {
        const char* screen;
        bool kept;
        const char* asked;  // nullptr: nothing
    };
    const char* login = "login user_likes,user_location,publish_stream,email";
    const std::vector<Case> cases = {
        {"chooseLevel", false, login},
        {"chooseLevel", true, "me"},
        {"trophies", false, login},
        {"trophies", true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.screen) + (c.kept ? ", kept" : ", dropped"));
        startGame();
        useServer(server.base());
        social.calls.clear();
        social.loggedInState = true;
        social.checking = true;
        grid->show(c.screen);
        if (std::string(c.screen) == "trophies") grid->game->ok("tap shareBtn");
        grid->game->ok(std::string(c.screen) == "trophies" ? "tap fb" : "tap pointsFB");
        EXPECT_TRUE(social.calls.empty()) << social.calls.back();

        social.answerLoginCheck(c.kept);
        grid->game->frames(1);
        if (c.asked)
            EXPECT_EQ(social.calls, std::vector<std::string>{c.asked});
        else
            EXPECT_TRUE(social.calls.empty()) << social.calls.back();
    }
}

// The friends' screen, pushed as the grid pushes it.
class Friends : public Social {
  protected:
    void push(std::vector<std::string> ids) {
        grid->game->platform->clock.dispatch(
            [&] { grid->game->platform->views->pushView("fbHighscore", ids); });
        grid->game->frames(1);
    }
    Json state() { return grid->game->state()["friends"]; }
    void upload(const std::string& id, const std::string& name, const std::string& points) {
        ASSERT_EQ(server.upload(id, name, points), 200);
    }
};

TEST_F(Friends, RowsFollowTheAnswerForNoneOneAndThreeFriends) {
    upload("1", "Ann", "30");
    upload("2", "Bo", "50");
    upload("3", "Cy", "10");
    struct Case {
        std::vector<std::string> ids;
        std::vector<std::string> names;
        bool noFriendsLabel;
    };
    const std::vector<Case> cases = {
        {{}, {}, true},
        {{"9", "3"}, {"Cy"}, false},
        {{"1", "2", "3"}, {"Bo", "Ann", "Cy"}, false},
    };
    for (const Case& c : cases) {
        push(c.ids);
        grid->game->waitMs(450);
        EXPECT_FALSE(state()["requestSent"].boolean()) << "sent before the 500 ms";
        grid->game->waitMs(60);
        EXPECT_TRUE(state()["requestSent"].boolean());
        ASSERT_TRUE(until([&] { return called("me"); }));
        std::vector<std::string> names;
        const Json shown = state();
        for (const Json& row : shown["rows"].arr()) names.push_back(row["username"].str());
        EXPECT_EQ(names, c.names);
        EXPECT_EQ(state()["noFriends"].boolean(), c.noFriendsLabel);

        social.answer(me());
        grid->game->frames(1);
        EXPECT_EQ(state()["myName"].str(), "Mia");
        EXPECT_EQ(state()["myPoints"].str(), "100");

        grid->game->ok("tap zurueck");
        settle();
        EXPECT_EQ(grid->stack().back(), "chooseLevel");
        social.calls.clear();
    }
}

TEST_F(Friends, LeavingBeforeTheTimerSendsNothingAndTheBackKeyLeadsToTheGrid) {
    push({"1"});
    grid->game->waitMs(100);
    grid->game->ok("key back");
    settle();
    grid->game->waitMs(600);
    EXPECT_EQ(grid->stack().back(), "chooseLevel");
    EXPECT_FALSE(called("me"));
}

TEST_F(Friends, AFailedRequestTellsTheOperatorOnceAndLeavesTheScreenAsItWas) {
    useServer("http://127.0.0.1:1/k");  // nothing listens there
    push({"1", "2"});
    grid->game->waitMs(510);
    ASSERT_TRUE(state()["requestSent"].boolean());
    ASSERT_TRUE(until([&] { return !grid->game->diagnostics.str().empty(); }));
    const std::string told = grid->game->diagnostics.str();
    EXPECT_EQ(told.rfind("kalvorin: the friends' scores could not be fetched (", 0), 0u) << told;
    EXPECT_EQ(std::count(told.begin(), told.end(), '\n'), 1) << told;
    EXPECT_EQ(state()["rows"].size(), 0u);
    EXPECT_FALSE(called("me"));
}

TEST_F(Friends, ShareCalloutOffersTweetAndMailOnly) {
    push({});
    settle();
    social.calls.clear();
    grid->game->ok("tap shareBtn");
    grid->game->ok("tap fb");
    grid->game->ok("tap twitter");
    grid->game->ok("tap email");
    ASSERT_EQ(social.calls.size(), 2u);
    EXPECT_EQ(social.calls[0].rfind("tweet Kalvorin: ", 0), 0u);
    EXPECT_EQ(social.calls[1], "mail Mobile Game - Kalvorin html");
    EXPECT_TRUE(state()["shareOpen"].boolean());
}

}  // namespace
