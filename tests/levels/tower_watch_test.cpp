// The drop and the tower watch: the loss line, the freeze rule, the camera drift and the start of
// the win countdown.

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "levels/level_fixture.h"
#include "levels/physics_container.h"
#include "runtime/store/readings.h"

using kalvorin::LevelView;

namespace {
constexpr double kBoxHalf = 50;

bool lossDetected(LevelView& v) {
    return v.model().lostTimer.running();
}

const rt::Shape::Command& onlyRect(const rt::Group& holder) {
    EXPECT_EQ(holder.numChildren(), 1u);
    const auto& shape = dynamic_cast<const rt::Shape&>(*holder.children().front());
    for (const auto& c : shape.commands())
        if (c.kind == rt::Shape::Command::Rect) return c;
    throw std::logic_error("the veil has no rectangle");
}
}  // namespace

TEST(LossLine, SixHundredPixelsEndsTheLevelAgainstABaseAt635AndFiveNinetyNineDoesNot) {
    for (const auto& [y, lost] : {std::pair{600.0, true}, std::pair{599.0, false}}) {
        LevelFixture f(2);
        LevelView& v = f.view();
        b2Body* first = v.model().box12;
        f.tapDrop();
        LevelFixture::place(first, 240, y);
        f.frames(1);
        EXPECT_EQ(lossDetected(v), lost) << "a piece at " << y << " px";
    }
}

TEST(LossLine, TheLossBranchShowsVeilAndPanelAndFreezesTheSceneAfterItsFrame) {
    LevelFixture f(2);
    LevelView& v = f.view();
    b2Body* first = v.model().box12;
    f.tapDrop();
    b2Body* hanging = v.model().box12;
    f.driftTo(12);  // as if the view had drifted
    LevelFixture::place(first, 240, 700);
    const float before = hanging->GetPosition().x;
    f.frames(1);
    ASSERT_TRUE(lossDetected(v));
    // The frame of the loss still steps the world once; no later frame does.
    const float afterLossFrame = hanging->GetPosition().x;
    EXPECT_NE(afterLossFrame, before);
    f.frames(10);
    EXPECT_EQ(hanging->GetPosition().x, afterLossFrame);

    EXPECT_EQ(v.img1->picture(), "levelFail");
    const rt::Shape::Command& veil = onlyRect(*v.containerEndResult);
    EXPECT_DOUBLE_EQ(veil.v[0], 0);
    EXPECT_DOUBLE_EQ(veil.v[1], -12);
    EXPECT_DOUBLE_EQ(veil.v[2], 480);
    EXPECT_DOUBLE_EQ(veil.v[3], 850);
    EXPECT_EQ(v.worldUIContainer->children().back(), v.img2);
    EXPECT_EQ(v.img2->picture(), "lostbox");
    EXPECT_DOUBLE_EQ(v.img2->x, 240 - 144);
    EXPECT_DOUBLE_EQ(v.img2->y, 400 - 12);
    EXPECT_FALSE(v.calloutB->visible);
    EXPECT_EQ(v.drop->parent(), nullptr);
    EXPECT_TRUE(v.model().stoppuhr.running());  // the stopwatch runs on until the buttons appear
    EXPECT_EQ(f.soundsStarted(), (std::vector<std::string>{"musicLevel", "soundLose"}));
}

TEST(LossLine, StaticBodiesNeverEndTheLevelAndTwoFallsRunTheBranchOnce) {
    LevelFixture f(5);
    LevelView& v = f.view();
    b2Body* first = v.model().box12;
    f.tapDrop();
    b2Body* second = v.model().box12;
    f.tapDrop();
    first->SetType(b2_staticBody);  // frozen
    LevelFixture::place(first, 240, 720);
    LevelFixture::place(second, 100, 100);
    f.frames(1);
    EXPECT_FALSE(lossDetected(v));

    LevelFixture::place(second, 100, 700);
    b2Body* third = v.model().box12;
    f.tapDrop();
    LevelFixture::place(third, 400, 700);
    f.frames(1);
    EXPECT_TRUE(lossDetected(v));
    EXPECT_EQ(v.containerEndResult->numChildren(), 1u);
}

TEST(LossLine, AFallDuringTheCountdownCancelsTheWin) {
    LevelFixture f(1);
    f.closeInstructionPages();
    LevelView& v = f.view();
    b2Body* piece = v.model().box12;
    f.dropOntoBase(kBoxHalf);
    f.frames(1);
    ASSERT_TRUE(v.model().successTimer.running());
    EXPECT_EQ(v.img1->picture(), "timerRunning");
    LevelFixture::place(piece, 240, 700);
    f.frames(1);
    EXPECT_FALSE(v.model().successTimer.running());
    EXPECT_EQ(v.img1->picture(), "levelFail");
    f.waitMs(2500);
    EXPECT_TRUE(f.store.get(progress::lvl(1)).isNone());
    EXPECT_EQ(rt::asCounter(f.store.get(progress::kLoser)), 1);
}

TEST(LossLine, AFallInTheFrameTheLastPieceComesDownStartsNoCountdown) {
    LevelFixture f(1);
    f.closeInstructionPages();
    LevelView& v = f.view();
    b2Body* piece = v.model().box12;
    f.tapDrop();
    LevelFixture::place(piece, 240, 650);
    f.frames(1);
    EXPECT_TRUE(lossDetected(v));
    EXPECT_FALSE(v.model().successTimer.running());
}

TEST(FreezeRule, NothingFreezesAtDropCountOneThenThePlaceFreezesOnceAsleep) {
    LevelFixture f(2);  // freezes place 2
    LevelView& v = f.view();
    b2Body* first = v.model().box12;
    f.dropOntoBase(kBoxHalf);
    first->SetAwake(false);
    f.frames(1);
    EXPECT_EQ(first->GetType(), b2_dynamicBody);

    b2Body* second = v.model().box12;
    f.tapDrop();
    LevelFixture::place(second, 240, 300);
    first->SetAwake(true);
    f.frames(1);
    EXPECT_EQ(first->GetType(), b2_dynamicBody);  // still moving: not this frame
    first->SetAwake(false);
    f.frames(1);
    EXPECT_EQ(first->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(first->GetMass(), 0);
    EXPECT_EQ(second->GetType(), b2_dynamicBody);
}

TEST(FreezeRule, PlaceThreeHoldsThePieceBeforeTheLastDroppedWhileTheNextHangs) {
    LevelFixture f(5);  // freezes place 3
    LevelView& v = f.view();
    b2Body* first = v.model().box12;
    f.dropOntoBase(kBoxHalf);
    b2Body* second = v.model().box12;
    f.tapDrop();
    LevelFixture::place(second, 240, 300);
    // Drop count 2: the third piece hangs (1), the second (2), the first (3).
    first->SetAwake(false);
    second->SetAwake(false);
    f.frames(1);
    EXPECT_EQ(first->GetType(), b2_staticBody);
    EXPECT_EQ(second->GetType(), b2_dynamicBody);
}

TEST(CameraDrift, OnlyInsideARangeFromTheSecondDropAndWhileThePlayAreaIsNotShrunk) {
    LevelFixture f(2);  // 6-14: 0.7 px, 15-20: 0.9 px per frame
    LevelView& v = f.view();
    b2Body* first = v.model().box12;
    f.dropOntoBase(kBoxHalf);
    f.frames(5);
    EXPECT_EQ(v.y, 0);  // drop count 1
    b2Body* second = v.model().box12;
    f.tapDrop();
    LevelFixture::place(first, 240, 536);
    LevelFixture::place(second, 240, 436);
    for (int i = 0; i < 3; ++i) f.tapDrop();  // 5: between no range and the first
    f.frames(5);
    EXPECT_EQ(v.y, 0);

    struct Step {
        int count;
        double perFrame;
    };
    for (const Step s : {Step{6, 0.7}, Step{14, 0.7}, Step{15, 0.9}, Step{20, 0.9}, Step{21, 0}}) {
        while (v.model().dropClickCounter < s.count) f.tapDrop();
        const double before = v.y;
        f.frames(4);
        EXPECT_NEAR(v.y - before, 4 * s.perFrame, 1e-9) << "drop count " << s.count;
    }
    v.model().dropClickCounter = 10;
    v.worldUIContainer->scaleX = 0.8;
    const double before = v.y;
    f.frames(3);
    EXPECT_EQ(v.y, before);
}

TEST(WinCountdown, PressesAfterTheLastPieceNeitherRestartNorDelayIt) {
    LevelFixture f(1);
    f.closeInstructionPages();
    LevelView& v = f.view();
    f.dropOntoBase(kBoxHalf);
    f.frames(1);
    const double started = f.platform.clock.nowMs();
    f.waitMs(1000);
    f.tapDrop();
    f.tapDrop();
    EXPECT_EQ(v.model().dropClickCounter, 3);
    EXPECT_TRUE(v.model().box12 != nullptr &&
                v.model().prismaticJoint == nullptr);  // nothing hangs any more
    f.waitMs(started + 1999 - f.platform.clock.nowMs());
    EXPECT_TRUE(f.store.get(progress::lvl(1)).isNone());
    f.waitMs(1);
    EXPECT_TRUE(rt::equalsNumber(f.store.get(progress::lvl(1)), 1));
}
