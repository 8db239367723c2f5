// The level model on its own, without a screen: where it hangs each piece, the drops and the
// pieces they bring, and the outcome it reports after the tower watch, on a bare clock.

#include "levels/level_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "levels/level_rules.h"
#include "levels/model_fixture.h"

using kalvorin::HungPart;
using kalvorin::LevelModel;
using kalvorin::PieceKind;
using kalvorin::TowerState;

namespace {

std::string kindOf(const b2Body* body) {
    return LevelModel::tagOf(body)->kind;
}

rt::Point pixelsOf(const b2Body* body) {
    return {body->GetPosition().x * 30.0, body->GetPosition().y * 30.0};
}

}  // namespace

TEST(LevelModel, BuildsGroundBaseBlockAndTheFirstPieceOnTheSliderOverTheBlock) {
    ModelFixture run(2);
    const LevelModel& m = run.model;
    ASSERT_TRUE(m._groundBody && m.box10 && m.box12 && m.prismaticJoint);
    EXPECT_EQ(kindOf(m.box10), "baseBlock");
    // Centred on the screen, standing on the 115 px ground strip; its body on whole pixels.
    EXPECT_EQ(m.baseBlockCentre().x, 240);
    EXPECT_EQ(m.baseBlockCentre().y, 800 - 115 - 49.5);
    EXPECT_FLOAT_EQ(pixelsOf(m.box10).y, 635);
    EXPECT_EQ(kindOf(m.box12), std::string(pieceKindName(run.def.firstPiece)));
    EXPECT_FLOAT_EQ(pixelsOf(m.box12).x, 240 - 330);
    EXPECT_FLOAT_EQ(pixelsOf(m.box12).y, 635.5 - 480);
    EXPECT_EQ(m.prismaticJoint->GetBodyB(), m.box12);
    EXPECT_EQ(m.numEnterPoints, 1);
}

TEST(LevelModel, APieceHungAfterADriftHangsAsHighAboveTheScreenAndIsToldWithItsShape) {
    ModelFixture run(38);  // starts with an L piece
    std::vector<std::vector<HungPart>> told;
    run.model.pieceHung.add(run.scope, rt::HandlerKey::token(&told),
                            [&](const std::vector<HungPart>& parts) { told.push_back(parts); });
    run.model.scrollTo(120);
    run.model.addNewHufLinks();
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].size(), 2u);
    EXPECT_EQ(told[0][0].body, run.model.box12);
    EXPECT_EQ(told[0][1].body, run.model.box13);
    EXPECT_EQ(kindOf(run.model.box12), "HufLinks.square");
    EXPECT_EQ(kindOf(run.model.box13), "HufLinks.bar");
    EXPECT_FLOAT_EQ(pixelsOf(run.model.box12).y, 635.5 - 480 - 120);
    EXPECT_FLOAT_EQ(pixelsOf(run.model.box13).y, 635.5 - 460 - 120);
    // The slider's anchor rose with it: the square hangs on the axis, not below it.
    EXPECT_FLOAT_EQ(run.model.prismaticJoint->GetAnchorA().y * 30, 150 - 120);
}

TEST(LevelModel, EachDropHangsTheRowsNextPieceUntilTheLastIsDropped) {
    ModelFixture run(2);
    for (int k = 1; k < run.def.dropsRequired; ++k) {
        b2Body* dropped = run.model.box12;
        const std::optional<PieceKind> next = run.model.removeJoint();
        ASSERT_TRUE(next.has_value()) << "drop " << k;
        EXPECT_EQ(*next, run.def.pieceSequence[k - 1]);
        EXPECT_NE(run.model.box12, dropped);
        EXPECT_EQ(kindOf(run.model.box12), std::string(pieceKindName(*next)));
        EXPECT_NE(run.model.prismaticJoint, nullptr);
    }
    EXPECT_EQ(run.model.removeJoint(), std::nullopt);
    EXPECT_EQ(run.model.prismaticJoint, nullptr);
    EXPECT_EQ(run.model.drops(), run.def.dropsRequired);
    EXPECT_EQ(run.model.numEnterPoints, run.def.dropsRequired);
}

TEST(LevelModel, ACompleteTowerIsWonAfterTheCountdownWithTheStopwatchsTimeAndTheWorldGone) {
    ModelFixture run(2);
    int countdowns = 0;
    run.model.countdownRunning.add(run.scope, rt::HandlerKey::token(&countdowns),
                                   [&] { ++countdowns; });
    run.clock.advanceMs(3000);  // three stopwatch ticks
    for (int k = 0; k < run.def.dropsRequired; ++k) run.dropAndPark();
    run.frames(1);
    ASSERT_TRUE(run.model.successTimer.running());
    EXPECT_GE(countdowns, 1);
    run.clock.advanceMs(1990);
    EXPECT_TRUE(run.wins.empty());
    run.clock.advanceMs(30);
    ASSERT_EQ(run.wins.size(), 1u);
    const progress::Win& win = run.wins.front();
    EXPECT_EQ(win.level, 2);
    EXPECT_EQ(win.seconds, 5);
    EXPECT_GT(win.points, 0);
    EXPECT_EQ(win.stars, kalvorin::starsFor(run.def, win.points));
    EXPECT_EQ(run.model.world(), nullptr);
    EXPECT_EQ(run.model.box10, nullptr);
    EXPECT_FALSE(run.model.stoppuhr.running());
    // A level whose world has gone is neither won twice nor framed.
    run.model.geschafft_clickHandler();
    run.frames(1);
    EXPECT_EQ(run.wins.size(), 1u);
    EXPECT_EQ(run.losses, 0);
}

// The most points a win can give (and so the score server's cap) assume this least time.
TEST(LevelModel, TheFastestWinShowsTheCountdownsSecondsAndNoMorePointsThanTheMost) {
    ModelFixture run(1);
    run.frames(1);
    run.dropAndPark();
    run.frames(1);
    ASSERT_TRUE(run.model.successTimer.running());
    run.clock.advanceMs(kalvorin::kWinCountdownMs);
    ASSERT_EQ(run.wins.size(), 1u);
    EXPECT_EQ(run.wins.front().seconds, kalvorin::kFewestSecondsOfAWin);
    EXPECT_LE(run.wins.front().points, kalvorin::mostPointsOfWin(run.def));
}

TEST(LevelModel, AFallIsToldAtOnceCancelsTheCountdownAndIsReportedLostAfterTheLossDelay) {
    ModelFixture run(2);
    int falls = 0;
    run.model.towerFell.add(run.scope, rt::HandlerKey::token(&falls), [&] { ++falls; });
    for (int k = 0; k < run.def.dropsRequired; ++k) run.dropAndPark();
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Complete);
    b2Body* last = run.model.world()->GetBodyList();
    last->SetType(b2_dynamicBody);
    placeAtRest(last, 240, 635 + 100);
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Fallen);
    EXPECT_EQ(falls, 1);
    EXPECT_FALSE(run.model.successTimer.running());
    run.clock.advanceMs(1999);
    EXPECT_EQ(run.losses, 0);
    EXPECT_NE(run.model.world(), nullptr);
    run.clock.advanceMs(1);
    EXPECT_EQ(run.losses, 1);
    EXPECT_TRUE(run.wins.empty());
    EXPECT_EQ(run.model.world(), nullptr);
    EXPECT_FALSE(run.model.stoppuhr.running());
    EXPECT_FALSE(run.model.lostTimer.running());
}

TEST(LevelModel, TheCameraDriftsFromTheSecondDropAtTheLevelsSpeedUnlessThePlayAreaIsShrunk) {
    ModelFixture run(2);
    run.dropAndPark();
    run.frames(3);
    EXPECT_EQ(run.model.scrollOffset(), 0);  // one drop: no drift yet
    ASSERT_FALSE(run.def.cameraDrift.empty());
    while (run.model.drops() < std::max(2, run.def.cameraDrift.front().first)) run.dropAndPark();
    const double speed = run.model.driftSpeed();
    ASSERT_GT(speed, 0);
    const double before = run.model.scrollOffset();
    run.frames(2);
    EXPECT_DOUBLE_EQ(run.model.scrollOffset() - before, 2 * speed);
    run.model.frame(false);
    EXPECT_DOUBLE_EQ(run.model.scrollOffset() - before, 2 * speed);
}
