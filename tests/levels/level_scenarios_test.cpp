// Whole runs of levels through the headless runner, as scripts under tests/scenarios/.

#include <gtest/gtest.h>

#include "levels/defs/level_table.h"
#include "support/game_fixture.h"

namespace {

// The last answer of a replay that holds `key`.
Json lastWith(const std::vector<std::string>& answers, const std::string& key) {
    for (auto it = answers.rbegin(); it != answers.rend(); ++it) {
        Json j = Json::parse(*it);
        if (j.has(key)) return j;
    }
    throw std::logic_error("no answer with " + key);
}

bool hasControl(const Json& state, const std::string& id) {
    for (const Json& c : state["controls"].arr())
        if (c["id"].str() == id && c["visible"].boolean()) return true;
    return false;
}

std::string script(int level, const char* outcome) {
    char name[64];
    std::snprintf(name, sizeof name, "scenarios/level%02d_%s.txt", level, outcome);
    return name;
}

}  // namespace

// The levels that have a script winning them.
constexpr int kWonByScript[] = {1,  2,  3,  4,  5,  27, 28, 29, 30, 31,
                                32, 33, 34, 35, 36, 37, 38, 39, 40};

TEST(LevelScenarios, EveryLevelIsWonByItsScriptWithItsWrites) {
    for (int n : kWonByScript) {
        Game g;
        const auto answers = g.replay(script(n, "win"));
        const Json state = lastWith(answers, "level");
        const Json store = lastWith(answers, "store")["store"];
        const std::string N = std::to_string(n);
        EXPECT_EQ(state["level"]["number"].num(), n);
        EXPECT_EQ(state["level"]["panel"].str(), "recordwonbox1") << "level " << n;
        EXPECT_TRUE(hasControl(state, "buttonforward")) << "level " << n;
        EXPECT_TRUE(hasControl(state, "lbl1")) << "level " << n;
        EXPECT_EQ(state["level"]["bodies"].size(), 0u);
        ASSERT_TRUE(store.has("Lvl" + N)) << "level " << n << " was not won";
        EXPECT_EQ(store["Lvl" + N].num(), 1);
        EXPECT_EQ(store["winner"].num(), 1);
        const double seconds = store["Pointslvl" + N].num();
        EXPECT_EQ(state["level"]["stopwatch"].num(), seconds);
        EXPECT_GT(store["punkteFuerLevel" + N].num(), 0);
        EXPECT_EQ(
            state["level"]["result"].str().rfind("Time: " + std::to_string(int(seconds)) +
                                                     "\nRecord: " + std::to_string(int(seconds)),
                                                 0),
            0u);
        EXPECT_GE(store["punktelvl" + N].num(), 1);
        EXPECT_EQ(state["level"]["drops"].num(),
                  kalvorin::LevelTable::instance().row(n).dropsRequired);
    }
}

TEST(LevelScenarios, TheLastLevelEndsOnTheFinishPictureWhoseCloseLeavesTheGridOneTapAway) {
    Game g;
    const auto answers = g.replay(script(40, "win"));
    std::vector<Json> states;
    for (const std::string& a : answers)
        if (Json j = Json::parse(a); j.has("views")) states.push_back(j);
    ASSERT_GE(states.size(), 3u);
    const Json& won = states[states.size() - 3];
    const Json& closed = states[states.size() - 2];
    const Json& grid = states.back();
    EXPECT_EQ(won["level"]["drops"].num(), 41);
    EXPECT_GT(won["level"]["scroll"].num(), 0);
    EXPECT_TRUE(hasControl(won, "img11"));
    EXPECT_TRUE(hasControl(won, "img22"));
    EXPECT_TRUE(hasControl(won, "buttonforward"));
    EXPECT_FALSE(hasControl(closed, "img11"));
    EXPECT_FALSE(hasControl(closed, "img22"));
    EXPECT_FALSE(hasControl(closed, "drop"));
    EXPECT_FALSE(hasControl(closed, "calloutB"));
    EXPECT_EQ(closed["level"]["panel"].str(), "recordwonbox1");
    EXPECT_FALSE(grid.has("level"));
    EXPECT_EQ(g.topView(), "chooseLevel");
    EXPECT_EQ(g.stackSize(), 1u);
}

TEST(LevelScenarios, TheSameRunAgainIsAPlainWinAndRetryNextAndGridLeadOn) {
    Game g;
    g.replay(script(2, "win"));
    const double points = g.storeJson()["punkteFuerLevel2"].num();
    // The same drops in the same time: no record; best time and points stay.
    const auto again = g.replay(script(2, "win"));
    EXPECT_EQ(lastWith(again, "level")["level"]["panel"].str(), "wonbox1");
    EXPECT_EQ(g.storeJson()["winner"].num(), 2);
    EXPECT_EQ(g.storeJson()["punkteFuerLevel2"].num(), points);

    g.ok("tap tryagain");
    g.ok("wait 400");
    Json s = g.state();
    EXPECT_EQ(s["views"].size(), 1u);
    EXPECT_EQ(s["level"]["number"].num(), 2);
    EXPECT_EQ(s["level"]["drops"].num(), 0);

    g.replay(script(2, "win"));
    g.ok("tap buttonforward");
    g.ok("wait 400");
    EXPECT_EQ(g.state()["level"]["number"].num(), 3);

    g.replay(script(3, "win"));
    g.ok("tap backwards");
    g.ok("wait 400");
    EXPECT_EQ(g.topView(), "chooseLevel");
    EXPECT_EQ(g.stackSize(), 1u);
}

TEST(LevelScenarios, ALossShowsVeilAndPanelAndCountsTwoSecondsLater) {
    Game g;
    const auto answers = g.replay(script(2, "loss"));
    std::vector<Json> states, stores;
    for (const std::string& a : answers) {
        Json j = Json::parse(a);
        if (j.has("level")) states.push_back(j);
        if (j.has("store")) stores.push_back(j["store"]);
    }
    ASSERT_EQ(states.size(), 3u);
    ASSERT_EQ(stores.size(), 2u);
    EXPECT_EQ(states[0]["level"]["panel"].str(), "lostbox");
    EXPECT_EQ(states[0]["level"]["lamp"].str(), "levelFail");
    EXPECT_FALSE(hasControl(states[0], "drop"));
    EXPECT_FALSE(hasControl(states[1], "tryagain"));
    EXPECT_FALSE(stores[0].has("loser"));
    EXPECT_TRUE(hasControl(states[2], "tryagain"));
    EXPECT_TRUE(hasControl(states[2], "backwards"));
    EXPECT_EQ(stores[1]["loser"].num(), 1);
    EXPECT_EQ(states[2]["level"]["bodies"].size(), 0u);
}

TEST(LevelScenarios, BackKeyAndBackgroundDuringTheCountdownStoreNothing) {
    for (const char* leave : {"key back", "background"}) {
        Game g;
        // Level 1's script up to its drop, then the way out while the countdown runs.
        g.ok("level 1");
        g.ok("frames 20");
        g.ok("tap img22");
        g.ok("tap img22");
        g.ok("frames 81");
        g.ok("tap drop");
        g.ok("frames 90");
        g.ok(leave);
        g.ok("wait 3000");
        const Json store = g.storeJson();
        EXPECT_FALSE(store.has("Lvl1")) << leave;
        EXPECT_FALSE(store.has("winner")) << leave;
    }
}
