/*
 * Drives the trophies screen through a simulated game and checks badges, music, leaving and the
 * share callout. Each case builds its own GridGame, optionally seeded with stored values or a
 * FakeSocial, shows the screen and sends text commands such as taps. Results are then read back
 * from the game state, the view stack, the sound log or the recorded social calls.
 */
#include "views/trophies.h"

#include <gtest/gtest.h>

#include "runtime/stage.h"
#include "support/fake_social.h"
#include "views/MyCalloutShare.h"
#include "views/grid_game.h"

namespace {

using Stack = std::vector<std::string>;

// Badges come back in the order of the state's array, so the expected vectors below match by
// position, not by name.
std::vector<bool> litBadges(GridGame& g) {
    std::vector<bool> lit;
    const Json state = g.game->state();
    for (const Json& b : state["trophies"]["badges"].arr()) lit.push_back(b["lit"].boolean());
    return lit;
}

TEST(Trophies, EachBadgeIsLitOnlyAboveItsThreshold) {
    struct Case {
        Preset counter;
        std::vector<bool>
            lit;  // winsBadge, lossesBadge, touchesBadge, slowWinsBadge, fastWinsBadge
    };
    const std::vector<bool> none(5, false);
    // Each counter is tried on both sides of its limit, which is exclusive: 65 wins light nothing,
    // 66 light the first badge. The text "66" must count like the number.
    const Case cases[] = {
        {num("winner", 65), none},
        {num("winner", 66), {true, false, false, false, false}},
        {text("winner", "66"), {true, false, false, false, false}},
        {num("loser", 20), none},
        {num("loser", 21), {false, true, false, false, false}},
        {num("toucher", 2000), none},
        {num("toucher", 2001), {false, false, true, false, false}},
        {num("slowest", 20), none},
        {num("slowest", 21), {false, false, false, true, false}},
        {num("fastest", 6), none},
        {num("fastest", 7), {false, false, false, false, true}},
    };
    for (const Case& c : cases) {
        GridGame g({c.counter});
        g.show("trophies");
        EXPECT_EQ(litBadges(g), c.lit) << c.counter.key;
    }
    // With no counters stored, every badge must stay dark.
    GridGame empty;
    empty.show("trophies");
    EXPECT_EQ(litBadges(empty), none);
    EXPECT_EQ(empty.top<trophies>().winsBadge->picture(), "winnerinactive");
}

TEST(Trophies, MusicPlaysOnlyWithTheSoundOn) {
    GridGame on;
    on.show("trophies");
    EXPECT_EQ(on.soundLog(trophies::kMusic), Stack{"+musicTrophies"});
    auto* music = dynamic_cast<FakeSound::Channel*>(on.top<trophies>().sndChannel1.get());
    // Stops the test here if the cast fails, since the next line dereferences the pointer.
    ASSERT_NE(music, nullptr);
    EXPECT_EQ(music->loops, 20);

    GridGame off({text("sound", "aus")});
    off.show("trophies");
    EXPECT_TRUE(off.soundLog(trophies::kMusic).empty());
}

TEST(Trophies, BackButtonAndBackKeyCloseTheCalloutStopTheMusicAndLeadHome) {
    for (const char* leave : {"tap zurueck", "key back"}) {
        GridGame g;
        g.show("trophies");
        g.game->ok("tap shareBtn");
        // Reading the log also empties it. This discards the "+musicTrophies" from showing the
        // screen, so the check after leaving sees only the stop.
        g.soundLog(trophies::kMusic);
        g.game->ok(leave);
        EXPECT_EQ(g.soundLog(trophies::kMusic), Stack{"-musicTrophies"}) << leave;
        EXPECT_EQ(g.game->platform->stage.calloutLayer().numChildren(), 0u) << leave;
        // The callout must be gone before this wait; only the stack check needs the time to pass.
        g.game->waitMs(400);
        EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "KalvorHomeView"})) << leave;
    }
}

TEST(Trophies, ShareIconsDoNothingWithoutTheSocialComponentAndLeaveTheCalloutOpen) {
    GridGame g;
    g.show("trophies");
    g.game->ok("tap shareBtn");
    for (const char* icon : {"tap fb", "tap twitter", "tap email"}) g.game->ok(icon);
    EXPECT_TRUE(g.top<trophies>().myShare->isOpen());
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "trophies"}));
    g.game->ok("tap 20 40");  // the screen's content closes it
    EXPECT_FALSE(g.top<trophies>().myShare->isOpen());
}

TEST(Trophies, WithTheSocialComponentTweetAndMailOpenTheirSheetsOncePerTap) {
    // Declared before the game, which receives its address, so that it is destroyed after it.
    FakeSocial social;
    GridGame g({}, &social);
    g.show("trophies");
    // Drops anything recorded while the screen was being shown, leaving only the calls caused by
    // the taps.
    social.calls.clear();
    g.game->ok("tap shareBtn");
    g.game->ok("tap shareBtn");  // a second opening adds no second handler
    g.game->ok("tap twitter");
    g.game->ok("tap email");
    EXPECT_EQ(social.calls, (Stack{"tweet Kalvorin: Check out one of the best game for your phone: "
                                   "https://kalvorin.example.org/get",
                                   "mail Mobile Game - Kalvorin html"}));
}

TEST(Trophies, BeingCoveredClosesTheShareCallout) {
    FakeSocial social;
    GridGame g({}, &social);
    g.show("trophies");
    g.game->ok("tap shareBtn");
    g.game->ok("background");  // the shell covers the screen with a fresh home screen
    g.game->waitMs(400);
    EXPECT_EQ(g.stack(), (Stack{"KalvorHomeView", "trophies", "KalvorHomeView"}));
    EXPECT_EQ(g.game->platform->stage.calloutLayer().numChildren(), 0u);
}

}  // namespace
