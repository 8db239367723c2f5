#include "app/Kalvorin.h"

#include <gtest/gtest.h>

#include "runtime/ads.h"
#include "runtime/rating/rating_prompt.h"
#include "runtime/stage.h"
#include "runtime/view_stack.h"
#include "support/fake_social.h"
#include "support/game_fixture.h"

namespace {

TEST(Startup, WithoutTheSocialComponentStopsAfterTheInterstitial) {
    Game g;
    g.frames(1);
    EXPECT_EQ(g.topView(), "KalvorHomeView");
    EXPECT_TRUE(g.platform->device->keptAwake());
    EXPECT_TRUE(g.ads->started());
    EXPECT_TRUE(g.ads->interstitialLoaded());
    ASSERT_NE(g.ads->banner(), nullptr);
    EXPECT_TRUE(g.ads->banner()->visibleOnStage());
    EXPECT_FALSE(g.app->ratingSetUp());
    EXPECT_EQ(g.rating->counts().launches, 0);

    // The reaction to the background runs without the social component too.
    g.ok("background");
    g.frames(30);
    EXPECT_EQ(g.stackSize(), 2u);
    EXPECT_EQ(g.topView(), "KalvorHomeView");
}

// Minimised during a level, without the social component: the level tears itself down and the
// player comes back to a working home screen, with every sound stopped.
TEST(Startup, BackFromTheBackgroundDuringALevelTheHomeScreenWorks) {
    Game g;
    g.store->set("sound", "an");
    g.frames(40);
    g.ok("level 3");
    g.waitMs(600);
    ASSERT_EQ(g.topView(), "LevelView");
    g.ok("sounds");
    g.ok("background");
    g.ok("foreground");
    g.waitMs(600);
    EXPECT_EQ(g.topView(), "KalvorHomeView");
    EXPECT_NE(g.ok("sounds").find(R"({"stopped":)"), std::string::npos);
    g.ok("tap myImage");  // play: on to the grid
    g.waitMs(2000);
    EXPECT_EQ(g.topView(), "chooseLevel");
}

TEST(Startup, WithTheSocialComponentInitialisesItCountsALaunchAndReactsToTheBackground) {
    FakeSocial social;
    GameOptions o;
    o.social = &social;
    Game g(o);
    g.frames(1);
    ASSERT_FALSE(social.calls.empty());
    EXPECT_EQ(social.calls.front(), "init 000000000000000 []");
    EXPECT_TRUE(g.app->ratingSetUp());
    EXPECT_EQ(g.rating->counts().launches, 1);
    EXPECT_EQ(g.rating->title(), "Your Review!");

    for (int i = 0; i < 3; ++i) {
        g.ok("background");
        g.ok("foreground");
        g.frames(30);
    }
    EXPECT_EQ(g.stackSize(), 4u);  // every trip adds a home screen, nothing is popped
    EXPECT_EQ(g.topView(), "KalvorHomeView");
}

TEST(Startup, AFailingRatingStepEndsTheRatingSetUpButNotTheStartUp) {
    FakeSocial social;
    GameOptions o;
    o.social = &social;
    o.storeAppId = "";  // the store identifier step fails
    Game g(o);
    g.frames(1);
    EXPECT_FALSE(g.app->ratingSetUp());
    EXPECT_EQ(g.rating->counts().launches, 0);
    EXPECT_EQ(g.rating->title(), "");
    EXPECT_EQ(g.rating->labels()[0], "");
    g.ok("background");
    g.frames(30);
    EXPECT_EQ(g.stackSize(), 2u);  // the background reaction was still armed
}

}  // namespace
