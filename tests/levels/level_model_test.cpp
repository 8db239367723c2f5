// The level model on its own, without a screen: where it hangs each piece, the drops and the
// pieces they bring, and the outcome it reports after the tower watch, on a bare clock.

#include "levels/level_model.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "levels/defs/level_rules.h"
#include "levels/model_fixture.h"

using kalvorin::HungPart;
using kalvorin::LevelModel;
using kalvorin::PieceKind;
using kalvorin::TowerState;

namespace {

std::string kindOf(const b2Body* body) {
    // The tag is read without a null check, so the body must carry one.
    return LevelModel::tagOf(body)->kind;
}

rt::Point pixelsOf(const b2Body* body) {
    return {body->GetPosition().x * 30.0, body->GetPosition().y * 30.0};
}

}  // namespace

TEST(LevelModel, BuildsGroundBaseBlockAndTheFirstPieceOnTheSliderOverTheBlock) {
    ModelFixture run(2);
    const LevelModel& m = run.model;
    ASSERT_TRUE(groundStripOf(m) && baseBlockOf(m) && latestPieceOf(m) && sliderOf(m));
    EXPECT_EQ(kindOf(baseBlockOf(m)), "baseBlock");
    // Centred on the screen, standing on the 115 px ground strip; its body on whole pixels.
    EXPECT_EQ(m.baseBlockCentre().x, 240);
    // 800 - 115 - 49.5 = 635.5 is the exact centre; the body itself sits at 635.
    EXPECT_EQ(m.baseBlockCentre().y, 800 - 115 - 49.5);
    EXPECT_FLOAT_EQ(pixelsOf(baseBlockOf(m)).y, 635);
    EXPECT_EQ(kindOf(latestPieceOf(m)), std::string(pieceKindName(run.def.firstPiece)));
    // 240 - 330 = -90, so the first piece starts beyond the left edge of the screen.
    EXPECT_FLOAT_EQ(pixelsOf(latestPieceOf(m)).x, 240 - 330);
    EXPECT_FLOAT_EQ(pixelsOf(latestPieceOf(m)).y, 635.5 - 480);
    EXPECT_EQ(sliderOf(m)->GetBodyB(), latestPieceOf(m));
    EXPECT_EQ(m.reading().piecesMade, 1);
}

TEST(LevelModel, APieceHungAfterADriftHangsAsHighAboveTheScreenAndIsToldWithItsShape) {
    ModelFixture run(38);  // starts with an L piece
    std::vector<std::vector<HungPart>> told;
    // Subscribed after the model has hung its first piece, so only the piece added by hand below
    // is told.
    run.model.pieceHung.add(run.scope, rt::HandlerKey::token(&told),
                            [&](const std::vector<HungPart>& parts) { told.push_back(parts); });
    run.model.scrollTo(120);
    run.model.addNewHufLinks();
    ASSERT_EQ(told.size(), 1u);
    ASSERT_EQ(told[0].size(), 2u);
    EXPECT_EQ(told[0][0].body, latestPieceOf(run.model));
    EXPECT_EQ(told[0][1].body, latestBarOf(run.model));
    EXPECT_EQ(kindOf(latestPieceOf(run.model)), "HufLinks.square");
    EXPECT_EQ(kindOf(latestBarOf(run.model)), "HufLinks.bar");
    // 635.5 - 480 - 120 = 35.5 px in the world. The camera offset of 120 is taken off so that on
    // the screen the piece appears where it would without a drift.
    EXPECT_FLOAT_EQ(pixelsOf(latestPieceOf(run.model)).y, 635.5 - 480 - 120);
    EXPECT_FLOAT_EQ(pixelsOf(latestBarOf(run.model)).y, 635.5 - 460 - 120);
    // The slider's anchor rose with it: the square hangs on the axis, not below it.
    EXPECT_FLOAT_EQ(sliderOf(run.model)->GetAnchorA().y * 30, 150 - 120);
}

TEST(LevelModel, EachDropHangsTheRowsNextPieceUntilTheLastIsDropped) {
    ModelFixture run(2);
    // The first piece hangs from the start and is not in the sequence, so drop k brings entry k -
    // 1. The loop stops one drop short, leaving the last one, which has no successor, to the check
    // after it.
    for (int k = 1; k < run.def.dropsRequired; ++k) {
        b2Body* dropped = latestPieceOf(run.model);
        const std::optional<PieceKind> next = run.model.removeJoint();
        ASSERT_TRUE(next.has_value()) << "drop " << k;
        EXPECT_EQ(*next, run.def.pieceSequence[k - 1]);
        EXPECT_NE(latestPieceOf(run.model), dropped);
        EXPECT_EQ(kindOf(latestPieceOf(run.model)), std::string(pieceKindName(*next)));
        EXPECT_NE(sliderOf(run.model), nullptr);
    }
    EXPECT_EQ(run.model.removeJoint(), std::nullopt);
    EXPECT_EQ(sliderOf(run.model), nullptr);
    EXPECT_EQ(run.model.drops(), run.def.dropsRequired);
    EXPECT_EQ(run.model.reading().piecesMade, run.def.dropsRequired);
}

TEST(LevelModel, ACompleteTowerIsWonAfterTheCountdownWithTheStopwatchsTimeAndTheWorldGone) {
    ModelFixture run(2);
    int countdowns = 0;
    // This countdownRunning is an event to subscribe to; the field of the same name in the reading
    // is the current state.
    run.model.countdownRunning.add(run.scope, rt::HandlerKey::token(&countdowns),
                                   [&] { ++countdowns; });
    run.clock.advanceMs(3000);  // three stopwatch ticks
    // Parked pieces are static and out of the way, so the required number of drops is reached
    // without a tower that could fall. The frame after the loop is what finds it complete and
    // starts the countdown.
    for (int k = 0; k < run.def.dropsRequired; ++k) run.dropAndPark();
    run.frames(1);
    ASSERT_TRUE(run.model.reading().countdownRunning);
    EXPECT_GE(countdowns, 1);
    // 10 ms short of the 2000 ms countdown, so nothing may be won yet; the next 30 ms carry it
    // over the end.
    run.clock.advanceMs(1990);
    EXPECT_TRUE(run.wins.empty());
    run.clock.advanceMs(30);
    ASSERT_EQ(run.wins.size(), 1u);
    const progress::Win& win = run.wins.front();
    EXPECT_EQ(win.level, 2);
    // Three ticks before the drops and two during the countdown make 5 seconds.
    EXPECT_EQ(win.seconds, 5);
    EXPECT_GT(win.points, 0);
    EXPECT_EQ(win.stars, kalvorin::starsFor(run.def, win.points));
    EXPECT_EQ(run.model.world(), nullptr);
    EXPECT_EQ(baseBlockOf(run.model), nullptr);
    EXPECT_FALSE(run.model.reading().stopwatchRunning);
    EXPECT_EQ(run.model.reading().outcome, kalvorin::LevelOutcome::Won);
    // A level whose world has gone is neither won twice nor framed, and counts no drop.
    EXPECT_FALSE(run.model.stepping());
    // Calls the end of the countdown a second time by hand. Without a world it has to do nothing,
    // or the win would be reported twice.
    run.model.winCountdownOver();
    run.frames(1);
    EXPECT_EQ(run.wins.size(), 1u);
    EXPECT_EQ(run.losses, 0);
    const int drops = run.model.drops();
    EXPECT_EQ(run.model.removeJoint(), std::nullopt);
    EXPECT_EQ(run.model.drops(), drops);
}

TEST(LevelModel, OnceTheTowerHasFallenFramesStepNothingWhileTheLossDelayRuns) {
    ModelFixture run(2);
    for (int k = 0; k < run.def.dropsRequired; ++k) run.dropAndPark();
    // Box2D puts new bodies at the head of its list. The last drop hangs no further piece, so the
    // head is the piece just dropped.
    b2Body* last = run.model.world()->GetBodyList();
    // Parking made it static; it has to be dynamic again to move and to count as fallen.
    last->SetType(b2_dynamicBody);
    placeAtRest(last, 240, 635 + 100);
    EXPECT_TRUE(run.model.stepping());
    run.frames(1);  // the frame that sees the fall still steps: the piece moves
    ASSERT_FALSE(run.model.stepping());
    const b2Vec2 seen = last->GetPosition();
    EXPECT_NE(seen.y, float((635 + 100) / 30.0));
    run.frames(10);
    // The position is unchanged after ten more frames, although the world still exists and the
    // body is dynamic.
    EXPECT_EQ(last->GetPosition().y, seen.y);
    EXPECT_EQ(run.losses, 0);
    EXPECT_NE(run.model.world(), nullptr);
}

// The base block's body is its art's size at the layout's scale, on whole pixels, whatever any
// picture of it measures.
TEST(LevelModel, TheBaseBlocksBodyIsItsArtsSizeAtTheLayoutsScale) {
    struct Case {
        double scale;
        float halfWidthPx, halfHeightPx;
    };
    // The art is 100 x 99 px and the half sizes are cut to whole pixels: 99 / 2 = 49.5 gives 49,
    // and 99 * 1.5 / 2 = 74.25 gives 74.
    const Case cases[] = {{1, 50, 49}, {1.5, 75, 74}, {2, 100, 99}};
    for (const Case& c : cases) {
        ModelFixture run(2, {ModelFixture::kHalfWidth, ModelFixture::kHeight, c.scale, 100});
        const auto& box = *static_cast<const b2PolygonShape*>(
            baseBlockOf(run.model)->GetFixtureList()->GetShape());
        float right = 0, bottom = 0;
        // The vertices are relative to the body's centre, so the largest x and y are the half
        // width and half height.
        for (int i = 0; i < box.m_count; ++i) {
            right = std::max(right, box.m_vertices[i].x * 30);
            bottom = std::max(bottom, box.m_vertices[i].y * 30);
        }
        EXPECT_FLOAT_EQ(right, c.halfWidthPx) << "scale " << c.scale;
        EXPECT_FLOAT_EQ(bottom, c.halfHeightPx) << "scale " << c.scale;
        // The reported centre keeps its fraction, unlike the body: at 1.5 it is 685 - 74.25 =
        // 610.75.
        EXPECT_DOUBLE_EQ(run.model.baseBlockCentre().y, 800 - 115 - 99 * c.scale / 2);
    }
}

// The most points a win can give (and so the score server's cap) assume this least time.
TEST(LevelModel, TheFastestWinShowsTheCountdownsSecondsAndNoMorePointsThanTheMost) {
    ModelFixture run(1);
    run.frames(1);
    // One drop completes level 1, and no time is spent waiting before it, so nearly all of the
    // win's time is the countdown.
    run.dropAndPark();
    run.frames(1);
    ASSERT_TRUE(run.model.reading().countdownRunning);
    run.clock.advanceMs(kalvorin::kWinCountdownMs);
    ASSERT_EQ(run.wins.size(), 1u);
    EXPECT_EQ(run.wins.front().seconds, kalvorin::kFewestSecondsOfAWin);
    // Only an upper bound is checked, so the points rule may give less than the most without
    // failing here.
    EXPECT_LE(run.wins.front().points, kalvorin::mostPointsOfWin(run.def));
}

TEST(LevelModel, AFallIsToldAtOnceCancelsTheCountdownAndIsReportedLostAfterTheLossDelay) {
    ModelFixture run(2);
    int falls = 0;
    run.model.towerFell.add(run.scope, rt::HandlerKey::token(&falls), [&] { ++falls; });
    for (int k = 0; k < run.def.dropsRequired; ++k) run.dropAndPark();
    // The tower is checked directly instead of through a frame. No time passes and no physics step
    // moves the pieces, so the delay below can be timed to the millisecond.
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Complete);
    b2Body* last = run.model.world()->GetBodyList();
    last->SetType(b2_dynamicBody);
    placeAtRest(last, 240, 635 + 100);
    ASSERT_EQ(run.model.checkCleanFloor(), TowerState::Fallen);
    EXPECT_EQ(falls, 1);
    // Falling lasts as long as the loss delay; the outcome turns to Lost only when the delay ends
    // and the world is dropped.
    EXPECT_EQ(run.model.reading().outcome, kalvorin::LevelOutcome::Falling);
    EXPECT_FALSE(run.model.reading().countdownRunning);
    // The countdown would also end within about this time, so the empty list of wins below shows
    // that the fall really cancelled it.
    run.clock.advanceMs(1999);
    EXPECT_EQ(run.losses, 0);
    EXPECT_NE(run.model.world(), nullptr);
    run.clock.advanceMs(1);
    EXPECT_EQ(run.losses, 1);
    EXPECT_TRUE(run.wins.empty());
    EXPECT_EQ(run.model.world(), nullptr);
    EXPECT_FALSE(run.model.reading().stopwatchRunning);
    EXPECT_FALSE(run.model.reading().lossDelayRunning);
    EXPECT_EQ(run.model.reading().outcome, kalvorin::LevelOutcome::Lost);
}

TEST(LevelModel, TheCameraDriftsFromTheSecondDropAtTheLevelsSpeedUnlessThePlayAreaIsShrunk) {
    ModelFixture run(2);
    run.dropAndPark();
    run.frames(3);
    EXPECT_EQ(run.model.scrollOffset(), 0);  // one drop: no drift yet
    // The loop below reads the table's first row, which needs at least one. It drops until both
    // the second drop and that row's drop count are reached.
    ASSERT_FALSE(run.def.cameraDrift.empty());
    while (run.model.drops() < std::max(2, run.def.cameraDrift.front().first)) run.dropAndPark();
    const double speed = run.model.driftSpeed();
    ASSERT_GT(speed, 0);
    // Offsets are compared with this starting value because frames run while dropping may already
    // have moved the camera.
    const double before = run.model.scrollOffset();
    run.frames(2);
    // The offset grows by the drift speed once per frame, so two frames add twice the speed.
    EXPECT_DOUBLE_EQ(run.model.scrollOffset() - before, 2 * speed);
    run.model.frame(0.8);  // shrunk to the least scale that still drifts: none
    EXPECT_DOUBLE_EQ(run.model.scrollOffset() - before, 2 * speed);
}

TEST(LevelModel, ItsBodiesAreVisitedNewestFirstInPixelsWithOnlyTheRotorMarkedAndNoneOnceItHasGone) {
    ModelFixture run(10);
    std::vector<kalvorin::BodyReading> seen;
    run.model.forEachBody([&](const kalvorin::BodyReading& b) { seen.push_back(b); });
    // Equal counts are asserted first, so the walk below cannot run off the end of Box2D's list.
    ASSERT_EQ(seen.size(), std::size_t(run.model.world()->GetBodyCount()));
    // The list is walked in step with the readings, which checks their order as well as their
    // values.
    const b2Body* body = run.model.world()->GetBodyList();
    for (const kalvorin::BodyReading& b : seen) {
        EXPECT_EQ(b.tag, LevelModel::tagOf(body));
        EXPECT_FLOAT_EQ(b.x, body->GetPosition().x * 30);
        EXPECT_FLOAT_EQ(b.y, body->GetPosition().y * 30);
        EXPECT_EQ(b.isStatic, body->GetType() == b2_staticBody);
        EXPECT_EQ(b.isRotor, body == rotorOf(run.model));
        body = body->GetNext();
    }
    EXPECT_EQ(std::count_if(seen.begin(), seen.end(), [](auto& b) { return b.isRotor; }), 1);
    EXPECT_EQ(seen.front().tag->kind, std::string(pieceKindName(run.def.firstPiece)));
    // The world's ground body is made first and so comes last, while the hanging piece is the
    // newest and comes first.
    EXPECT_EQ(seen.back().tag->kind, "worldGround");
    // After this the bodies are gone, so body and the tags held in seen must not be followed any
    // more.
    run.model.dropWorld();
    seen.clear();
    run.model.forEachBody([&](const kalvorin::BodyReading& b) { seen.push_back(b); });
    EXPECT_TRUE(seen.empty());
}
