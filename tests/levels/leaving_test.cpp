// Leaving a level: result buttons, the settings callout, the back key and the background.

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "levels/level_fixture.h"
#include "levels/physics_container.h"
#include "runtime/store/readings.h"
#include "runtime/view_stack.h"
#include "ui/MyCallout.h"

using kalvorin::LevelView;

namespace {

// Lets a navigation's slide run out.
void settle(LevelFixture& f) {
    f.waitMs(400);
}

// Level 2 with both pieces resting on the base block and the countdown running.
void towerStanding(LevelFixture& f) {
    LevelView& v = f.view();
    f.dropOntoBase(50);
    // The hanging piece is taken before the drop, because a drop can hang another one and
    // latestPieceOf would then return that.
    b2Body* second = latestPieceOf(v.model());
    f.tapDrop();
    // With a half-height of 50 the first piece's centre lies 50 px above the base block's top.
    // Lifted by 100, the second has its centre at 50 + 100 = 150 px and rests on the first.
    f.placeOnBase(second, 50, 100);
    f.frames(1);
    ASSERT_TRUE(v.model().reading().countdownRunning);
}

// Level 2 with its first piece fallen below the loss line this frame.
void fallen(LevelFixture& f) {
    LevelView& v = f.view();
    b2Body* first = latestPieceOf(v.model());
    f.tapDrop();
    // For a base block centred at 635 px the loss line is reached at 600 px, so 700 is well past
    // it. The next frame notices this and starts the loss delay.
    LevelFixture::place(first, 240, 700);
    f.frames(1);
    ASSERT_TRUE(v.model().reading().lossDelayRunning);
}

}  // namespace

// Each button gets a fixture of its own, since leaving replaces the level it was tapped on. The
// single view left on the stack afterwards shows that the old level is gone and not merely
// covered.
TEST(Leaving, ResultButtonsTearDownThenOpenTheNextLevelTheGridOrTheSameLevelAnew) {
    struct Case {
        const char* button;
        std::string view;
        int level;  // of the new level screen
    };
    for (const Case& c : {Case{"buttonforward", "LevelView", 3},
                          Case{"backwards", "chooseLevel", 0}, Case{"tryagain", "LevelView", 2}}) {
        LevelFixture f(2);
        towerStanding(f);
        // The win countdown takes 2000 ms, and the result buttons can be tapped only after it.
        f.waitMs(2000);
        ASSERT_TRUE(f.tap(c.button)) << c.button;
        settle(f);
        EXPECT_EQ(f.topView(), c.view) << c.button;
        EXPECT_EQ(f.platform.views->length(), 1u) << c.button;
        // The grid is no LevelView, so view() would throw for it; the level number 0 in its case
        // is never read.
        if (c.view == "LevelView") {
            LevelView& fresh = f.view();
            EXPECT_FALSE(fresh.tornDown());
            // The 400 ms spent settling are less than the stopwatch's first whole second, so a new
            // level still reads 0.
            EXPECT_EQ(fresh.model().reading().seconds, 0);
            EXPECT_EQ(fresh.definition().levelNumber, c.level);
            EXPECT_EQ(fresh.model().drops(), 0);
            EXPECT_TRUE(sliderOf(fresh.model()) != nullptr);
        }
    }
}

TEST(Leaving, TheLossButtonsLeadToTheGridAndToTheSameLevel) {
    for (const char* button : {"backwards", "tryagain"}) {
        LevelFixture f(2);
        fallen(f);
        f.waitMs(2000);
        ASSERT_TRUE(f.tap(button));
        settle(f);
        // Wrapping one side in std::string makes this compare the text and not two pointers.
        EXPECT_EQ(f.topView(), button == std::string("backwards") ? "chooseLevel" : "LevelView");
    }
}

TEST(Leaving, BackKeyDuringTheCountdownStopsTheLevelAndNothingIsStored) {
    LevelFixture f(2);
    towerStanding(f);
    LevelView& v = f.view();
    // Reading the sounds empties the log, so the later check sees just those started from the back
    // key on.
    f.soundsStarted();
    f.backKey();
    EXPECT_FALSE(v.model().reading().countdownRunning);
    EXPECT_FALSE(v.model().reading().stopwatchRunning);
    EXPECT_FALSE(v.tornDown());
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{});
    const double secondsBefore = v.model().reading().seconds;
    const float x = baseBlockOf(v.model())->GetPosition().x;
    // Far longer than the 2000 ms countdown: had the back key left it running, the win would be
    // stored by now.
    f.waitMs(5000);
    EXPECT_TRUE(f.store.get(progress::lvl(2)).isNone());
    EXPECT_TRUE(f.store.get(progress::kWinner).isNone());
    EXPECT_EQ(v.model().reading().seconds, secondsBefore);
    EXPECT_EQ(baseBlockOf(v.model())->GetPosition().x, x);
    // It no longer reacts to the background either.
    f.background();
    EXPECT_FALSE(v.tornDown());
}

TEST(Leaving, BackKeyAfterAFallLetsTheLossComplete) {
    LevelFixture f(2);
    fallen(f);
    f.waitMs(500);
    f.backKey();
    // 500 + 1600 = 2100 ms is past the 2000 ms loss delay, so the back key has neither stopped nor
    // restarted it.
    f.waitMs(1600);
    EXPECT_TRUE(rt::equalsNumber(f.store.get(progress::kLoser), 1));
    EXPECT_EQ(f.view().resultButtons.size(), 2u);
}

// Going to the background tears the level down but leaves its view on the stack, which is why v
// can still be read and its controls still be tapped.
TEST(Leaving, BackgroundDuringTheCountdownTearsDownAndStoresNothing) {
    LevelFixture f(2);
    towerStanding(f);
    LevelView& v = f.view();
    f.background();
    EXPECT_TRUE(v.tornDown());
    EXPECT_EQ(v.worldUIContainer, nullptr);
    EXPECT_EQ(v.model().world(), nullptr);
    EXPECT_EQ(baseBlockOf(v.model()), nullptr);
    EXPECT_EQ(latestPieceOf(v.model()), nullptr);
    EXPECT_EQ(v.baseBlockPicture, nullptr);
    f.waitMs(3000);
    EXPECT_TRUE(f.store.get(progress::lvl(2)).isNone());
    // The controls left on the screen do nothing.
    EXPECT_TRUE(f.tap("drop"));
    // The tap is taken because the button is still on the stage, yet the callout stays shut.
    EXPECT_TRUE(f.tap("calloutB"));
    EXPECT_EQ(v.model().drops(), 2);
    EXPECT_FALSE(v.myCallout->isOpen());
}

TEST(Leaving, BackgroundWithinTheLossDelayCountsNoLoss) {
    LevelFixture f(2);
    fallen(f);
    LevelView& v = f.view();
    f.waitMs(1000);
    // Half of the 2000 ms loss delay has run here. The 3000 ms that follow would complete it if
    // the tear-down had not cancelled it.
    f.background();
    f.waitMs(3000);
    EXPECT_TRUE(v.tornDown());
    EXPECT_TRUE(f.store.get(progress::kLoser).isNone());
    EXPECT_TRUE(v.resultButtons.empty());
}

TEST(Leaving, AfterAWinTheBackgroundStillTearsDownAndTheButtonsOnlyNavigate) {
    LevelFixture f(2);
    towerStanding(f);
    f.waitMs(2000);
    LevelView& v = f.view();
    f.background();
    EXPECT_TRUE(v.tornDown());
    // The result buttons outlive the tear-down, and the level they open is a new one that is not
    // torn down itself.
    ASSERT_TRUE(f.tap("tryagain"));
    settle(f);
    EXPECT_EQ(f.topView(), "LevelView");
    EXPECT_FALSE(f.view().tornDown());
}

// Opening the callout twice must not make one tap count twice: a doubled switch would go from on
// to off and back, leaving "an" in the store.
TEST(SettingsCallout, SwitchesTheSoundOncePerOpeningAndStartsOrStopsTheMusic) {
    LevelFixture f(2);
    LevelView& v = f.view();
    f.soundsStarted();
    ASSERT_TRUE(f.tap("calloutB"));
    ASSERT_TRUE(f.tap("calloutB"));  // opened twice
    ASSERT_TRUE(v.myCallout->isOpen());
    ASSERT_TRUE(f.tap("img1"));
    EXPECT_FALSE(v.myCallout->isOpen());
    EXPECT_TRUE(rt::equalsText(f.store.get(progress::kSound), "aus"));
    EXPECT_EQ(v.myCallout->soundIcon->picture(), "soundAus");
    EXPECT_FALSE(v.sndChannel->playing());

    ASSERT_TRUE(f.tap("calloutB"));
    ASSERT_TRUE(f.tap("img1"));
    EXPECT_TRUE(rt::equalsText(f.store.get(progress::kSound), "an"));
    EXPECT_EQ(v.myCallout->soundIcon->picture(), "soundAn");
    // One start since the log was emptied: switching off starts nothing, and switching on starts
    // the music once.
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{"musicLevel"});
    EXPECT_TRUE(v.sndChannel->playing());
}

TEST(SettingsCallout, ATapOnThePlayAreaClosesItAndTheLevelGoesOnWhileOpen) {
    LevelFixture f(2);
    LevelView& v = f.view();
    ASSERT_TRUE(f.tap("calloutB"));
    f.tapDrop();  // not modal: the drop still works and leaves the callout open
    EXPECT_EQ(v.model().drops(), 1);
    EXPECT_TRUE(v.myCallout->isOpen());
    bool took = false;
    // The play area is tapped by position, as there is no control id to look up; like the other
    // input it goes through the clock's dispatch.
    f.platform.clock.dispatch([&] { took = f.platform.stage.tap({240, 300}); });
    EXPECT_TRUE(took);
    EXPECT_FALSE(v.myCallout->isOpen());
}

TEST(SettingsCallout, TheBackButtonLeadsToTheGridAndTearsTheLevelDown) {
    LevelFixture f(2);
    LevelView* v = &f.view();
    ASSERT_TRUE(f.tap("calloutB"));
    bool tornDown = false;
    // The flag is copied during the click because v may no longer exist once the slide is over. It
    // also shows that the level is torn down by the tap itself and not by the later change of
    // screen.
    v->myCallout->backIcon->click.add(v->scope, rt::HandlerKey::token(&tornDown),
                                      [&] { tornDown = v->tornDown(); });
    ASSERT_TRUE(f.tap("img2"));
    EXPECT_TRUE(tornDown);
    settle(f);
    EXPECT_EQ(f.topView(), "chooseLevel");
    EXPECT_EQ(f.platform.views->length(), 1u);
}

TEST(SettingsCallout, LeftOpenAfterTheWinItStillSwitchesTheSound) {
    LevelFixture f(2);
    towerStanding(f);
    // Opened while the countdown still runs, because the win takes the button off the screen but
    // leaves an open callout in place.
    ASSERT_TRUE(f.tap("calloutB"));
    f.waitMs(2000);
    LevelView& v = f.view();
    EXPECT_EQ(v.calloutB->parent(), nullptr);
    EXPECT_TRUE(v.myCallout->isOpen());
    ASSERT_TRUE(f.tap("img1"));  // off
    ASSERT_TRUE(rt::equalsText(f.store.get(progress::kSound), "aus"));
}
