// Whole runs of levels through the headless runner, as scripts under tests/scenarios/.

#include <gtest/gtest.h>

#include <algorithm>

#include "levels/defs/level_table.h"
#include "support/game_fixture.h"

namespace {

// The last answer of a replay that holds `key`.
Json lastWith(const std::vector<std::string>& answers, const std::string& key) {
    // Walks from the back, so the answer found is the state at the end of the run even when
    // earlier answers hold the same key.
    for (auto it = answers.rbegin(); it != answers.rend(); ++it) {
        Json j = Json::parse(*it);
        if (j.has(key)) return j;
    }
    // Throwing makes the calling test fail with the missing key in the message, rather than
    // letting it go on with an empty answer.
    throw std::logic_error("no answer with " + key);
}

// A control that is listed but not visible counts as absent, so a false result means the player
// cannot see it, not that it was never created.
bool hasControl(const Json& state, const std::string& id) {
    for (const Json& c : state["controls"].arr())
        if (c["id"].str() == id && c["visible"].boolean()) return true;
    return false;
}

// The level is padded to two digits: script(2, "win") gives "scenarios/level02_win.txt".
std::string script(int level, const char* outcome) {
    char name[64];
    std::snprintf(name, sizeof name, "scenarios/level%02d_%s.txt", level, outcome);
    return name;
}

}  // namespace

// Every level has a script that wins it.
TEST(LevelScenarios, EveryLevelIsWonByItsScriptWithItsWrites) {
    for (int n = 1; n <= kalvorin::kLevelCount; ++n) {
        // Each level gets its own Game, so the count of 1 expected under "winner" below stands for
        // this win alone.
        Game g;
        const auto answers = g.replay(script(n, "win"));
        const Json state = lastWith(answers, "level");
        const Json store = lastWith(answers, "store")["store"];
        const std::string N = std::to_string(n);
        EXPECT_EQ(state["level"]["number"].num(), n);
        EXPECT_EQ(state["level"]["panel"].str(), "recordwonbox1") << "level " << n;
        EXPECT_TRUE(hasControl(state, "buttonforward")) << "level " << n;
        EXPECT_TRUE(hasControl(state, "lbl1")) << "level " << n;
        // By the last answer the finished tower is gone from the world. A test that wants to look
        // at the pieces has to use an earlier state.
        EXPECT_EQ(state["level"]["bodies"].size(), 0u);
        // This has to come before the reads below, which all rely on keys that a win writes.
        if (!store.has("Lvl" + N)) {
            // Go on with the other levels: a change that breaks several scripts names them all.
            ADD_FAILURE() << "level " << n << " was not won";
            continue;
        }
        EXPECT_EQ(store["Lvl" + N].num(), 1);
        EXPECT_EQ(store["winner"].num(), 1);
        // Three keys look alike but differ: "Pointslvl" holds the time in seconds,
        // "punkteFuerLevel" the points and "punktelvl" the stars, from 1 to 3.
        const double seconds = store["Pointslvl" + N].num();
        EXPECT_EQ(state["level"]["stopwatch"].num(), seconds);
        EXPECT_GT(store["punkteFuerLevel" + N].num(), 0);
        // Searching backwards from position 0 can match only at the very start, so this tests for
        // a prefix and leaves the rest of the text open. On a first win the time is also the
        // record: 12 seconds would read "Time: 12", then "Record: 12" on the next line.
        EXPECT_EQ(
            state["level"]["result"].str().rfind("Time: " + std::to_string(int(seconds)) +
                                                     "\nRecord: " + std::to_string(int(seconds)),
                                                 0),
            0u);
        EXPECT_GE(store["punktelvl" + N].num(), 1) << "level " << n;
        EXPECT_LE(store["punktelvl" + N].num(), 3) << "level " << n;
        EXPECT_EQ(state["level"]["drops"].num(),
                  kalvorin::LevelTable::instance().row(n).dropsRequired)
            << "level " << n;
    }
}

TEST(LevelScenarios, LevelTenIsWonWithItsBarTurningBesideTheFinishedTower) {
    Game g;
    const auto answers = g.replay(script(10, "win"));
    // Takes the first state, not the last, because the bodies are gone once the win is complete.
    const auto firstState = std::find_if(answers.begin(), answers.end(), [](const std::string& a) {
        return Json::parse(a).has("level");
    });
    ASSERT_NE(firstState, answers.end());
    const Json tower = Json::parse(*firstState)["level"];
    EXPECT_EQ(tower["drops"].num(), 6);
    int pieces = 0;
    for (const Json& b : tower["bodies"].arr()) {
        const std::string& kind = b["kind"].str();
        if (kind == "rotor") {
            // A piece jammed against the bar would have stopped it, and a stopped body sleeps.
            EXPECT_TRUE(b["awake"].boolean());
            EXPECT_FALSE(b["static"].boolean());
            // The bar's centre is the 240 px half width plus the 180 px offset in level 10's row.
            EXPECT_NEAR(b["x"].num(), 420, 0.01);
            EXPECT_NEAR(b["y"].num(), 400, 0.01);
        } else if (kind != "baseBlock" && kind != "groundStrip" && kind != "worldGround") {
            // Whatever is neither the bar nor part of the ground counts as a piece. Level 10 has
            // no L pieces, which are two bodies each, so six bodies mean six pieces.
            ++pieces;
        }
    }
    EXPECT_EQ(pieces, 6);
}

TEST(LevelScenarios, TheLastLevelEndsOnTheFinishPictureWhoseCloseLeavesTheGridOneTapAway) {
    Game g;
    const auto answers = g.replay(script(40, "win"));
    std::vector<Json> states;
    for (const std::string& a : answers)
        if (Json j = Json::parse(a); j.has("views")) states.push_back(j);
    // Guards the unsigned subtractions below, which would wrap round with fewer than three states.
    // The script's last three states are the win, the closed finish picture and the grid.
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
    // A single view on the stack shows that the level was not left lying under the grid.
    EXPECT_EQ(g.stackSize(), 1u);
}

// Everything happens in one Game, so the second win is measured against the store that the first
// one left.
TEST(LevelScenarios, TheSameRunAgainIsAPlainWinAndRetryNextAndGridLeadOn) {
    Game g;
    g.replay(script(2, "win"));
    const double points = g.storeJson()["punkteFuerLevel2"].num();
    // The same drops in the same time: no record; best time and points stay.
    const auto again = g.replay(script(2, "win"));
    // An equal time does not beat the record, so the panel is "wonbox1" and not "recordwonbox1".
    // The win itself still raises "winner" to 2.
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
    // The checks below go by position: the loss itself, the time before the buttons appear, and
    // the panel with its buttons. The first store is read before the loss is counted, the second
    // after it.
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
        // Leaves a countdown that was still running the time to finish and store a win. Without
        // this wait the missing keys would prove little.
        g.ok("wait 3000");
        const Json store = g.storeJson();
        EXPECT_FALSE(store.has("Lvl1")) << leave;
        EXPECT_FALSE(store.has("winner")) << leave;
    }
}

TEST(LevelScenarios, TheGridOpensTheNextTileAsEachLevelIsWon) {
    Game g;
    // Writes the wins straight into the store, which spares playing five levels to get tile 6
    // open.
    for (int n = 1; n <= 5; ++n) g.store->set("Lvl" + std::to_string(n), 1);
    g.frames(40);
    g.ok("tap myImage");
    g.waitMs(1600);
    ASSERT_EQ(g.topView(), "chooseLevel");

    // The highest open tile, and whether the tile after it stays shut.
    const auto lastOpenTile = [&g] {
        const Json tiles = g.state()["grid"]["tiles"];
        int last = 0;
        // Keeps the highest open tile and does not count them. Tiles are indexed from 0 but
        // numbered from 1, and 0 comes back if none is open.
        for (size_t i = 0; i < tiles.size(); ++i)
            if (tiles[i]["open"].boolean()) last = int(i) + 1;
        return last;
    };
    EXPECT_EQ(lastOpenTile(), 6);

    for (int n = 6; n <= 7; ++n) {
        const std::string N = std::to_string(n);
        // The open tile leads into its level ...
        g.ok("tap lvl" + N);
        g.waitMs(600);
        ASSERT_EQ(g.topView(), "LevelView");
        EXPECT_EQ(g.state()["level"]["number"].num(), n);
        // ... which its script wins; the result panel leads back to the grid.
        g.replay(script(n, "win"));
        ASSERT_EQ(g.storeJson()["Lvl" + N].num(), 1);
        g.ok("tap backwards");
        g.waitMs(800);
        ASSERT_EQ(g.topView(), "chooseLevel");
        EXPECT_EQ(lastOpenTile(), n + 1) << "after winning level " << n;
        const int stars = int(g.storeJson()["punktelvl" + N].num());
        // The tile shows the stars just stored: two stars on level 6 give "lvl6star2".
        EXPECT_EQ(g.state()["grid"]["tiles"][n - 1]["picture"].str(),
                  "lvl" + N + "star" + std::to_string(stars));
    }
    // Winning level 7 opened tile 8, so 9 is the first tile still shut.
    g.ok("tap lvl9");  // still shut: the grid stays
    g.waitMs(600);
    EXPECT_EQ(g.topView(), "chooseLevel");
}
