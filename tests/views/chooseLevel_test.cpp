/*
 * Drives the level grid through GridGame: presets go into the store, show() brings the grid up,
 * taps and keys go in as text commands, and results are read from the view stack, the store, the
 * sound log and the state JSON. Timing matters: the grid slides in first and its set-up, which
 * starts the music, runs a little later, so a show() cut short just after kSlideMs catches the
 * grid in between. A tap or key that changes screens needs the following waitMs(400) before the
 * stack is compared.
 */
#include "views/chooseLevel.h"

#include <gtest/gtest.h>

#include "runtime/stage.h"
#include "runtime/store/store.h"
#include "support/fake_social.h"
#include "ui/MyCallout.h"
#include "views/grid_game.h"

namespace {

using Stack = std::vector<std::string>;
// Bottom of the stack first: the home screen lies at index 0 and the grid on top of it.
const Stack kHomeGrid = {"KalvorHomeView", "chooseLevel"};

TEST(Grid, AFreshStoreOpensTileOneShowsNoStarsAndATotalOfZero) {
    GridGame g;
    g.show("chooseLevel");
    EXPECT_EQ(g.stack(), kHomeGrid);
    const Json grid = g.game->state()["grid"];
    EXPECT_EQ(grid["total"].str(), "0");
    EXPECT_TRUE(grid["lowQuality"].boolean());
    const auto& tiles = grid["tiles"].arr();
    ASSERT_EQ(tiles.size(), 40u);
    for (int n = 1; n <= 40; ++n) {
        EXPECT_EQ(tiles[n - 1]["open"].boolean(), n == 1) << n;
        EXPECT_EQ(tiles[n - 1]["picture"].str(), "lvl" + std::to_string(n) + "star0");
        // Once the grid has been shown, levels never played hold the number 0 rather than nothing.
        EXPECT_EQ(g.game->store->get("punkteFuerLevel" + std::to_string(n)),
                  rt::StoredValue::ofNumber(0));
    }
    // "active" is "yes" and "sound" "an" from the home screen: the music plays, 20 loops.
    EXPECT_EQ(g.sound->playingCount(chooseLevel::kMusic), 1);
    // The cast to the fake's channel type gives access to the loop count it recorded.
    auto* music = dynamic_cast<FakeSound::Channel*>(g.top<chooseLevel>().sndChannel1.get());
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->loops, 20);
}

// The highest level counts, not an unbroken run: a win stored for level 3 alone opens tiles 1 to
// 4. A stored 1, as number or text, opens one tile past its level; another set value opens up to
// its own tile, and 0 or empty text counts as unset. With Lvl2 at 1 and Lvl7 at 2 the two reach 3
// and 7, so 7 are open. Lvl40 would reach 41 but stops at the 40 tiles there are.
TEST(Grid, OpensEveryTileUpToOnePastTheHighestWin) {
    struct Case {
        std::vector<Preset> presets;
        int open;
    };
    const Case cases[] = {
        {{}, 1},
        {{num("Lvl1", 1)}, 2},
        {{num("Lvl3", 1)}, 4},
        {{num("Lvl1", 1), num("Lvl2", 1), num("Lvl3", 1)}, 4},
        {{num("Lvl40", 1)}, 40},
        {{num("Lvl39", 1)}, 40},
        {{text("Lvl5", "1")}, 6},
        {{num("Lvl5", 2)}, 5},  // set, but not "1": opens up to its own tile
        {{text("Lvl5", "yes")}, 5},
        {{num("Lvl5", 0)}, 1},  // not set
        {{text("Lvl5", "")}, 1},
        {{num("Lvl2", 1), num("Lvl7", 2)}, 7},
    };
    for (const Case& c : cases) {
        GridGame g(c.presets);
        g.show("chooseLevel");
        EXPECT_EQ(g.openTiles(), c.open) << c.presets.size() << " presets, first "
                                         << (c.presets.empty() ? "" : c.presets[0].key);
    }
}

TEST(Grid, StarsComeFromTheNumberComparisonOfTheStoredStars) {
    // Level N gets the N-th value; the last level has none.
    const std::vector<Preset> presets = {num("punktelvl1", 1),   num("punktelvl2", 2),
                                         num("punktelvl3", 3),   text("punktelvl4", "2"),
                                         num("punktelvl5", 2.5), num("punktelvl6", 4),
                                         num("punktelvl7", 0),   text("punktelvl8", "abc")};
    // Only values equal to 1, 2 or 3 give stars. The text "2" compares as the number 2, while 2.5,
    // 4, 0, "abc" and the missing ninth value match none and show star0.
    const int expected[] = {1, 2, 3, 2, 0, 0, 0, 0, 0};
    GridGame g(presets);
    g.show("chooseLevel");
    const auto pictures = g.tilePictures();
    for (int n = 1; n <= 9; ++n)
        EXPECT_EQ(pictures[n - 1],
                  "lvl" + std::to_string(n) + "star" + std::to_string(expected[n - 1]));
}

TEST(Grid, ALockedTileDoesNothing) {
    GridGame g;
    g.show("chooseLevel");
    // Reading the log also empties it, so the check below sees only what the tap caused, not the
    // start of the music.
    g.soundLog(chooseLevel::kMusic);
    g.game->ok("tap lvl2");
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), kHomeGrid);
    EXPECT_TRUE(g.levelsOpened.empty());
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());  // the music plays on
    EXPECT_FALSE(g.top<chooseLevel>().dropped());
}

TEST(Grid, AnOpenTileOpensItsLevelAloneOnTheStack) {
    // The win on level 3 is what makes tile 4 open for the tap.
    GridGame g({num("Lvl3", 1)});
    g.show("chooseLevel");
    g.game->ok("tap lvl4");
    // The log was not read before, so it holds both the start (+) from the set-up and the stop (-)
    // from the tap.
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), (Stack{"+musicGrid", "-musicGrid"}));
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), Stack{"LevelView"});
    EXPECT_EQ(g.levelsOpened, std::vector<int>{4});
}

TEST(Grid, TwoQuickTapsOnTileOneOpenOneLevel) {
    GridGame g;
    // Before the set-up has run: tile 1 is playable from the start.
    g.show("chooseLevel", GridGame::kSlideMs + 20);
    // ok() expects the command to succeed; the second tap goes through cmd() because its error
    // reply is the expected result.
    g.game->ok("tap lvl1");
    EXPECT_NE(g.game->cmd("tap lvl1").find("error"), std::string::npos);  // already leaving
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), Stack{"LevelView"});
    EXPECT_EQ(g.levelsOpened, std::vector<int>{1});
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());  // the set-up never ran

    // Two taps inside one event reach the grid before the stack can move: still one level.
    GridGame h;
    h.show("chooseLevel");
    auto& grid = h.top<chooseLevel>();
    // The tile's place is taken before the taps, since after the first one the tile is no longer
    // there to measure.
    const rt::Rect tile1 = grid.img[0]->stageBounds();
    const rt::Point centre{tile1.x + tile1.w / 2, tile1.y + tile1.h / 2};
    h.game->platform->clock.dispatch([&] {
        h.game->platform->stage.tap(centre);
        h.game->platform->stage.tap(centre);  // lands on the background where the tile was
    });
    h.game->waitMs(400);
    EXPECT_EQ(h.stack(), Stack{"LevelView"});
    EXPECT_EQ(h.levelsOpened, std::vector<int>{1});
}

TEST(Grid, BackKeyLeadsHomeAndStopsTheMusic) {
    GridGame g;
    g.show("chooseLevel");
    // The callout is opened first so that leaving by the back key must also clear it from the
    // stage's callout layer, which is checked below.
    g.game->ok("tap calloutB");
    g.soundLog(chooseLevel::kMusic);
    g.game->ok("key back");
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), Stack{"-musicGrid"});
    g.game->waitMs(400);
    // The back key replaces the grid with a new home screen, so two home screens remain. The
    // callout's back button instead pushes one over the grid and leaves three views.
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "KalvorHomeView"}));
    EXPECT_EQ(g.game->platform->stage.calloutLayer().numChildren(), 0u);
    // The cheaper rendering stays after the grid has gone.
    EXPECT_EQ(g.game->platform->stage.quality(), rt::RenderQuality::Low);
}

TEST(Grid, BackKeyBeforeTheSetUpLeavesTheSetUpUnrun) {
    GridGame g;
    // The slide is over but the set-up is still pending; had it run after the key, the music would
    // show in the log.
    g.show("chooseLevel", GridGame::kSlideMs + 50);
    g.game->ok("key back");
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "KalvorHomeView"}));
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());
}

TEST(Grid, CalloutBackButtonLeavesHomeGridHome) {
    GridGame g;
    g.show("chooseLevel");
    g.game->ok("tap calloutB");
    g.soundLog(chooseLevel::kMusic);
    g.game->ok("tap img2");
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), Stack{"-musicGrid"});
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "chooseLevel", "KalvorHomeView"}));
    // The grid stays on the stack below the new home screen, yet its callout must not stay on the
    // stage above it.
    EXPECT_EQ(g.game->platform->stage.calloutLayer().numChildren(), 0u);
    EXPECT_EQ(g.sound->playingCount(chooseLevel::kMusic), 0);
}

TEST(Grid, SoundSwitchWritesAusAndAnAndStopsAndStartsTheMusic) {
    GridGame g;
    g.show("chooseLevel");
    g.soundLog(chooseLevel::kMusic);
    auto& grid = g.top<chooseLevel>();

    g.game->ok("tap calloutB");
    EXPECT_EQ(grid.myCallout->soundIcon->picture(), "soundAn");
    g.game->ok("tap img1");
    EXPECT_EQ(g.game->store->get("sound"), rt::StoredValue::ofText("aus"));
    EXPECT_EQ(grid.myCallout->soundIcon->picture(), "soundAus");
    // Tapping the switch also closes the callout, so it has to be opened again before the next
    // switch.
    EXPECT_FALSE(grid.myCallout->isOpen());
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), Stack{"-musicGrid"});

    // Opening twice and tapping once switches once.
    g.game->ok("tap calloutB");
    // If a second opening hooked up the button again, the single tap would switch twice, from
    // "aus" to "an" and back, and the store would still say "aus".
    g.game->ok("tap calloutB");
    g.game->ok("tap img1");
    EXPECT_EQ(g.game->store->get("sound"), rt::StoredValue::ofText("an"));
    EXPECT_EQ(grid.myCallout->soundIcon->picture(), "soundAn");
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), Stack{"+musicGrid"});
    EXPECT_EQ(g.sound->playingCount(chooseLevel::kMusic), 1);
}

TEST(Grid, SwitchingTheSoundOnStartsTheMusicWhateverActiveHolds) {
    // Both values keep the set-up from starting music; the tap then changes only the sound, and
    // "active" stays "no".
    GridGame g({text("sound", "aus"), text("active", "no")});
    g.show("chooseLevel");
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());
    g.game->ok("tap calloutB");
    g.game->ok("tap img1");
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), Stack{"+musicGrid"});
}

TEST(Grid, MusicSwitchedOnBeforeTheSetUpPlaysOnOneChannel) {
    GridGame g({text("sound", "aus")});
    g.show("chooseLevel", GridGame::kSlideMs + 20);  // shown, set-up pending
    g.game->ok("tap calloutB");
    g.game->ok("tap img1");
    g.game->waitMs(200);  // the set-up runs and asks for the music again
    // A single start in the log shows that the set-up's request did not restart the music or open
    // a second channel beside the one already playing.
    EXPECT_EQ(g.soundLog(chooseLevel::kMusic), Stack{"+musicGrid"});
    EXPECT_EQ(g.sound->playingCount(chooseLevel::kMusic), 1);
}

TEST(Grid, WithoutActiveTheSetUpStartsNoMusic) {
    GridGame g({text("active", "no")});
    g.show("chooseLevel");
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());
    EXPECT_EQ(g.openTiles(), 1);
}

TEST(Grid, DroppedTilesTakeNoPendingTickAndTheHomeScreenOverThemLeadsToAFreshGrid) {
    GridGame g({num("Lvl3", 1)});
    g.show("chooseLevel", GridGame::kSlideMs + 20);  // set-up pending
    g.game->ok("background");
    // Index 1 is the grid, with the first home screen below it. It is looked up by position
    // because later steps cover it.
    const auto* grid = dynamic_cast<const chooseLevel*>(g.game->platform->views->views()[1]);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->dropped());
    g.game->waitMs(300);  // the pending tick comes and does nothing
    EXPECT_TRUE(grid->dropped());
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());

    // The shell covers the dropped grid with a fresh home screen on every build; its play button
    // leads to a new grid with its tiles.
    g.game->ok("foreground");
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "chooseLevel", "KalvorHomeView"}));
    g.game->ok("tap myImage");
    g.game->waitMs(GridGame::kShownMs + 1600);
    EXPECT_EQ(g.game->topView(), "chooseLevel");
    EXPECT_FALSE(g.top<chooseLevel>().dropped());
    // The new grid works out its tiles from the store again: the win on level 3 opens 4.
    EXPECT_EQ(g.openTiles(), 4);
    EXPECT_TRUE(g.levelsOpened.empty());
}

TEST(Grid, WithTheSocialComponentTheBackgroundCoversTheDroppedGridWithAHomeScreen) {
    // Declared before the game, which is given its address, so that it outlives the game.
    FakeSocial social;
    GridGame g({}, &social);
    g.show("chooseLevel");
    g.game->ok("background");
    g.game->waitMs(400);
    // With the social component the covering home screen is there after the background event
    // alone, with no foreground event needed.
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "chooseLevel", "KalvorHomeView"}));
    EXPECT_EQ(g.sound->playingCount(chooseLevel::kMusic), 0);
    const auto* grid = dynamic_cast<const chooseLevel*>(g.game->platform->views->views()[1]);
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->dropped());
}

TEST(Grid, TotalAddsTheBestPointsAndCountsUnreadableTextAsNothing) {
    GridGame g({num("punkteFuerLevel1", 120), num("punkteFuerLevel2", 80),
                text("punkteFuerLevel3", "abc"), text("punkteFuerLevel4", "12 stars"),
                text("punkteFuerLevel5", "")});
    g.show("chooseLevel");
    // 120 + 80 + 0 + 12 + 0 = 212: "abc" adds nothing, "12 stars" counts by its leading number and
    // the empty text adds nothing.
    EXPECT_EQ(g.game->state()["grid"]["total"].str(), "212");
    // Summing leaves unreadable text in the store as it was, whereas the empty text is replaced by
    // the number 0.
    EXPECT_EQ(g.game->store->get("punkteFuerLevel3"), rt::StoredValue::ofText("abc"));
    EXPECT_EQ(g.game->store->get("punkteFuerLevel5"), rt::StoredValue::ofNumber(0));
}

TEST(Grid, PointsButtonDoesNothingWithoutTheSocialComponent) {
    GridGame g;
    g.show("chooseLevel");
    g.soundLog(chooseLevel::kMusic);
    g.game->ok("tap pointsFB");
    g.game->waitMs(400);
    // The tap itself is accepted, but the grid stays on top, the device is not left busy and the
    // music is neither stopped nor restarted.
    EXPECT_EQ(g.stack(), kHomeGrid);
    EXPECT_FALSE(g.game->platform->device->busy());
    EXPECT_TRUE(g.soundLog(chooseLevel::kMusic).empty());
}

}  // namespace
