// The drop and the tower watch on the level model: the loss line, the freeze rule, the camera
// drift and the start of the win countdown. On the level screen: what a loss shows and records,
// and the drift the screen holds while its play area is shrunk.

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "levels/level_fixture.h"
#include "levels/model_fixture.h"
#include "levels/physics_container.h"
#include "runtime/store/readings.h"

using kalvorin::LevelModel;
using kalvorin::LevelView;

namespace {
constexpr double kBoxHalf = 50;

bool lossDetected(const LevelModel& m) {
    return m.reading().lossDelayRunning;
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
        ModelFixture run(2);
        b2Body* first = latestPieceOf(run.model);
        run.model.removeJoint();
        placeAtRest(first, 240, y);
        run.frames(1);
        EXPECT_EQ(lossDetected(run.model), lost) << "a piece at " << y << " px";
    }
}

TEST(LossLine, TheLossBranchShowsVeilAndPanelAndFreezesTheSceneAfterItsFrame) {
    LevelFixture f(2);
    LevelView& v = f.view();
    b2Body* first = latestPieceOf(v.model());
    f.tapDrop();
    b2Body* hanging = latestPieceOf(v.model());
    f.driftTo(12);  // as if the view had drifted
    LevelFixture::place(first, 240, 700);
    const float before = hanging->GetPosition().x;
    f.frames(1);
    ASSERT_TRUE(lossDetected(v.model()));
    // The frame of the loss still steps the world once; no later frame does.
    const float afterLossFrame = hanging->GetPosition().x;
    EXPECT_NE(afterLossFrame, before);
    f.frames(10);
    EXPECT_EQ(hanging->GetPosition().x, afterLossFrame);

    EXPECT_EQ(v.lamp->picture(), "levelFail");
    const rt::Shape::Command& veil = onlyRect(*v.containerEndResult);
    EXPECT_DOUBLE_EQ(veil.v[0], 0);
    EXPECT_DOUBLE_EQ(veil.v[1], -12);
    EXPECT_DOUBLE_EQ(veil.v[2], 480);
    EXPECT_DOUBLE_EQ(veil.v[3], 850);
    EXPECT_EQ(v.worldUIContainer->children().back(), v.outcomePanel);
    EXPECT_EQ(v.outcomePanel->picture(), "lostbox");
    EXPECT_DOUBLE_EQ(v.outcomePanel->x, 240 - 144);
    EXPECT_DOUBLE_EQ(v.outcomePanel->y, 400 - 12);
    EXPECT_FALSE(v.calloutB->visible);
    EXPECT_EQ(v.drop->parent(), nullptr);
    EXPECT_TRUE(
        v.model().reading().stopwatchRunning);  // the stopwatch runs on until the buttons appear
    EXPECT_EQ(f.soundsStarted(), (std::vector<std::string>{"musicLevel", "soundLose"}));
}

// The tower watch ends its look at the first fallen body, so a frame with two falls tells the
// fall once (and the screen runs its loss branch once).
TEST(LossLine, StaticBodiesNeverEndTheLevelAndTwoFallsAreToldOnce) {
    ModelFixture run(5);
    LevelModel& m = run.model;
    int falls = 0;
    m.towerFell.add(run.scope, rt::HandlerKey::token(&falls), [&] { ++falls; });
    b2Body* first = latestPieceOf(m);
    m.removeJoint();
    b2Body* second = latestPieceOf(m);
    m.removeJoint();
    first->SetType(b2_staticBody);  // frozen
    placeAtRest(first, 240, 720);
    placeAtRest(second, 100, 100);
    run.frames(1);
    EXPECT_FALSE(lossDetected(m));

    placeAtRest(second, 100, 700);
    b2Body* third = latestPieceOf(m);
    m.removeJoint();
    placeAtRest(third, 400, 700);
    run.frames(1);
    EXPECT_TRUE(lossDetected(m));
    EXPECT_EQ(falls, 1);
}

// What the screen shows and records of a fall during the countdown: the lamp goes back to the
// fail picture, no win is written and the loss is counted.
TEST(LossLine, AFallDuringTheCountdownCancelsTheWin) {
    LevelFixture f(1);
    f.closeInstructionPages();
    LevelView& v = f.view();
    b2Body* piece = latestPieceOf(v.model());
    f.dropOntoBase(kBoxHalf);
    f.frames(1);
    ASSERT_TRUE(v.model().reading().countdownRunning);
    EXPECT_EQ(v.lamp->picture(), "timerRunning");
    LevelFixture::place(piece, 240, 700);
    f.frames(1);
    EXPECT_FALSE(v.model().reading().countdownRunning);
    EXPECT_EQ(v.lamp->picture(), "levelFail");
    f.waitMs(2500);
    EXPECT_TRUE(f.store.get(progress::lvl(1)).isNone());
    EXPECT_EQ(rt::asCounter(f.store.get(progress::kLoser)), 1);
}

TEST(LossLine, AFallInTheFrameTheLastPieceComesDownStartsNoCountdown) {
    ModelFixture run(1);
    b2Body* piece = latestPieceOf(run.model);
    run.model.removeJoint();
    placeAtRest(piece, 240, 650);
    run.frames(1);
    EXPECT_TRUE(lossDetected(run.model));
    EXPECT_FALSE(run.model.reading().countdownRunning);
}

TEST(FreezeRule, NothingFreezesAtDropCountOneThenThePlaceFreezesOnceAsleep) {
    ModelFixture run(2);  // freezes place 2
    LevelModel& m = run.model;
    b2Body* first = latestPieceOf(m);
    run.dropOntoBase(kBoxHalf);
    first->SetAwake(false);
    run.frames(1);
    EXPECT_EQ(first->GetType(), b2_dynamicBody);

    b2Body* second = latestPieceOf(m);
    m.removeJoint();
    placeAtRest(second, 240, 300);
    first->SetAwake(true);
    run.frames(1);
    EXPECT_EQ(first->GetType(), b2_dynamicBody);  // still moving: not this frame
    first->SetAwake(false);
    run.frames(1);
    EXPECT_EQ(first->GetType(), b2_staticBody);
    EXPECT_FLOAT_EQ(first->GetMass(), 0);
    EXPECT_EQ(second->GetType(), b2_dynamicBody);
}

TEST(FreezeRule, PlaceThreeHoldsThePieceBeforeTheLastDroppedWhileTheNextHangs) {
    ModelFixture run(5);  // freezes place 3
    LevelModel& m = run.model;
    b2Body* first = latestPieceOf(m);
    run.dropOntoBase(kBoxHalf);
    b2Body* second = latestPieceOf(m);
    m.removeJoint();
    placeAtRest(second, 240, 300);
    // Drop count 2: the third piece hangs (1), the second (2), the first (3).
    first->SetAwake(false);
    second->SetAwake(false);
    run.frames(1);
    EXPECT_EQ(first->GetType(), b2_staticBody);
    EXPECT_EQ(second->GetType(), b2_dynamicBody);
}

TEST(CameraDrift, OnlyInsideARangeFromTheSecondDrop) {
    ModelFixture run(2);  // 6-14: 0.7 px, 15-20: 0.9 px per frame
    LevelModel& m = run.model;
    b2Body* first = latestPieceOf(m);
    run.dropOntoBase(kBoxHalf);
    run.frames(5);
    EXPECT_EQ(m.scrollOffset(), 0);  // drop count 1
    b2Body* second = latestPieceOf(m);
    m.removeJoint();
    placeAtRest(first, 240, 536);
    placeAtRest(second, 240, 436);
    for (int i = 0; i < 3; ++i) m.removeJoint();  // 5: between no range and the first
    run.frames(5);
    EXPECT_EQ(m.scrollOffset(), 0);

    struct Step {
        int count;
        double perFrame;
    };
    for (const Step s : {Step{6, 0.7}, Step{14, 0.7}, Step{15, 0.9}, Step{20, 0.9}, Step{21, 0}}) {
        while (m.drops() < s.count) m.removeJoint();
        const double before = m.scrollOffset();
        run.frames(4);
        EXPECT_NEAR(m.scrollOffset() - before, 4 * s.perFrame, 1e-9) << "drop count " << s.count;
    }
}

TEST(CameraDrift, TheScreenHoldsItsDriftWhileItsPlayAreaIsShrunk) {
    LevelFixture f(2);  // 6-14: 0.7 px per frame
    LevelView& v = f.view();
    v.model().countDropsMade(10);
    f.frames(3);
    EXPECT_NEAR(v.y, 3 * 0.7, 1e-9);
    v.worldUIContainer->scaleX = 0.8;
    const double before = v.y;
    f.frames(3);
    EXPECT_EQ(v.y, before);
}

TEST(WinCountdown, PressesAfterTheLastPieceNeitherRestartNorDelayIt) {
    ModelFixture run(1);
    LevelModel& m = run.model;
    run.dropOntoBase(kBoxHalf);
    run.frames(1);
    const double started = run.clock.nowMs();
    run.clock.advanceMs(1000);
    m.removeJoint();
    m.removeJoint();
    EXPECT_EQ(m.drops(), 3);
    EXPECT_TRUE(latestPieceOf(m) != nullptr && sliderOf(m) == nullptr);  // nothing hangs any more
    run.clock.advanceMs(started + 1999 - run.clock.nowMs());
    EXPECT_TRUE(run.wins.empty());
    run.clock.advanceMs(1);
    ASSERT_EQ(run.wins.size(), 1u);
    EXPECT_EQ(run.wins.front().level, 1);
}
