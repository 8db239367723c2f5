// The slider's sweep speeds of the later levels, watched on the level model's motor of the
// hanging piece: the tier in force on either side of each change of tier, and the two directions'
// own speeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "levels/defs/level_rules.h"
#include "levels/model_fixture.h"
#include "levels/piece_catalogue.h"

using kalvorin::LevelModel;
using kalvorin::PieceKind;
using kalvorin::SweepTier;
using kalvorin::sweepTierAt;

namespace {

// After dropAndPark only the hanging piece is dynamic: moves it (both parts of an L piece)
// sideways by dx px at its own height.
void shiftHanging(LevelModel& m, double dx) {
    for (b2Body* b = m.world()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b->GetPosition();
        placeAtRest(b, p.x * 30 + dx, p.y * 30);
    }
}

float motorSpeed(const LevelModel& m) {
    return sliderOf(m)->GetMotorSpeed();
}

}  // namespace

TEST(SweepTiers, EachCountSweepsWithItsTiersLeftwardAndRightwardSpeeds) {
    struct Case {
        int level, dropCount;
        double leftward, rightward;
    };
    // In level order and, within a level, in rising drop counts: one level model per level.
    const Case cases[] = {
        {31, 0, 12, 12}, {31, 15, 12, 12}, {31, 16, 6, 6},  {32, 3, 12, 12}, {32, 4, 6, 6},
        {33, 9, 1, 1},   {33, 10, 2, 2},   {33, 14, 2, 2},  {33, 15, 3, 3},  {34, 9, 1, 1},
        {34, 10, 2, 2},  {34, 15, 3, 3},   {34, 31, 3, 3},  {35, 0, 1, 1},   {35, 10, 6, 6},
        {35, 15, 9, 9},  {36, 0, 12, 1},   {36, 9, 12, 1},  {36, 10, 2, 2},  {36, 15, 3, 3},
        {37, 9, 1, 12},  {37, 10, 2, 12},  {37, 15, 13, 3}, {38, 0, 1, 12},  {38, 14, 2, 12},
        {38, 15, 13, 3}, {39, 9, 3, 12},   {39, 10, 3, 12}, {39, 14, 3, 12}, {39, 15, 13, 3},
        {40, 1, 6, 6},   {40, 9, 6, 6},    {40, 10, 7, 7},  {40, 14, 7, 7},  {40, 15, 8, 8},
        {40, 40, 8, 8},
    };
    std::unique_ptr<ModelFixture> run;
    for (const Case& c : cases) {
        if (!run || run->def.levelNumber != c.level) run = std::make_unique<ModelFixture>(c.level);
        LevelModel& m = run->model;
        while (m.drops() < c.dropCount) run->dropAndPark();
        ASSERT_NE(sliderOf(m), nullptr) << "level " << c.level << ", count " << c.dropCount;

        // Every piece is put on left of the band: its first frame gives it the rightward speed.
        run->frames(1);
        EXPECT_FLOAT_EQ(motorSpeed(m), float(c.rightward))
            << "level " << c.level << ", drop count " << c.dropCount << ", rightward";
        shiftHanging(m, m.layout().screenHalfWidth + 60 - latestPieceOf(m)->GetPosition().x * 30);
        run->frames(1);
        EXPECT_FLOAT_EQ(motorSpeed(m), float(-c.leftward))
            << "level " << c.level << ", drop count " << c.dropCount << ", leftward";
    }
}

TEST(SweepTiers, Level36CreepsRightAtOneAndRunsBackAtTwelve) {
    ModelFixture run(36);
    LevelModel& m = run.model;
    const double bandRight = m.layout().screenHalfWidth + 50;
    const double bandLeft = m.layout().screenHalfWidth - 50;
    double x = latestPieceOf(m)->GetPosition().x * 30;
    int turnsLeft = 0, turnsRight = 0;
    // Two whole sweeps: 2 px a frame out to the right, back fast, and creeping right again.
    for (int frame = 0; frame < 600 && turnsRight < 1; ++frame) {
        const float before = sliderOf(m)->GetMotorSpeed();
        run.frames(1);
        const float after = motorSpeed(m);
        if (after != before && frame > 0) {
            // The turn test reads the centre before the frame's steps: where the last frame left
            // it.
            if (after < 0) {
                EXPECT_FLOAT_EQ(after, -12);
                EXPECT_GT(x, bandRight);
                ++turnsLeft;
            } else {
                EXPECT_FLOAT_EQ(after, 1);
                EXPECT_LT(x, bandLeft);
                ++turnsRight;
            }
        }
        if (frame == 0) {
            EXPECT_FLOAT_EQ(after, 1);
        }
        x = latestPieceOf(m)->GetPosition().x * 30;
    }
    EXPECT_EQ(turnsLeft, 1);
    EXPECT_EQ(turnsRight, 1);
}

// However far the camera has drifted, the slider holds a new piece on the line it was put on: a
// light piece that hangs after a long drift sweeps out past the band on either side for minutes
// of play at its tier's speed, level and at its spawn height, and the level goes on. (Hung from
// the point where the slider was before the drift, such a piece swung on a lever arm below it,
// swept faster than its tier and was at last flung out of the level.)
TEST(SweepTiers, APieceHungAfterALongDriftSweepsOnItsLineAtItsTiersSpeed) {
    struct Case {
        int driftCount;   // the camera is left to drift at this count ...
        int driftFrames;  // ... for this many frames,
        int dropCount;    // and then the piece of this count is watched
        PieceKind kind;
    };
    // Level 40 sinks 1.1 px a frame at counts 13 to 15 and 1.4 at 20 to 30.
    const Case cases[] = {
        {15, 1500, 16, PieceKind::BoxSmall},     // hung about 1650 px up
        {20, 1900, 34, PieceKind::SmallCircle},  // about 2660 px up, as after a patient game
    };
    constexpr int kWatchFrames = 3000;
    for (const Case& c : cases) {
        ModelFixture run(40);
        LevelModel& m = run.model;
        while (m.drops() < c.driftCount) run.dropAndPark();
        run.frames(c.driftFrames);
        while (m.drops() < c.dropCount) run.dropAndPark();
        ASSERT_EQ(run.def.pieceSequence[c.dropCount - 1], c.kind);
        ASSERT_GT(m.scrollOffset(), 1500) << "drop count " << c.dropCount;

        // The tier's speeds in px per frame: 30 px a metre, 2/30 s a frame.
        const SweepTier& tier = sweepTierAt(run.def, c.dropCount);
        const double leftward = tier.leftward * 2, rightward = tier.rightward * 2;
        const double line = latestPieceOf(m)->GetPosition().y * 30;
        const double centre = m.layout().screenHalfWidth;
        double x = latestPieceOf(m)->GetPosition().x * 30;
        double fastest = 0;  // in the sweep under way
        float motor = 0;
        int turnsLeft = 0, turnsRight = 0;
        for (int frame = 0; frame < kWatchFrames; ++frame) {
            run.frames(1);
            ASSERT_FALSE(m.reading().lossDelayRunning)
                << "drop count " << c.dropCount << ", frame " << frame;
            ASSERT_NEAR(latestPieceOf(m)->GetPosition().y * 30, line, 0.5)
                << "drop count " << c.dropCount << ", frame " << frame;
            const double now = latestPieceOf(m)->GetPosition().x * 30;
            fastest = std::max(fastest, std::abs(now - x));
            x = now;
            const float turned = sliderOf(m)->GetMotorSpeed();
            if (turned == motor) continue;
            // The first frame sets the motor going; every later change ends a sweep.
            if (turnsLeft + turnsRight > 0) {
                EXPECT_NEAR(fastest, motor < 0 ? leftward : rightward, 0.05)
                    << "drop count " << c.dropCount << ", frame " << frame;
                if (turned < 0) {
                    EXPECT_GT(x, centre + 50);
                } else {
                    EXPECT_LT(x, centre - 50);
                }
            }
            (turned < 0 ? turnsLeft : turnsRight) += 1;
            motor = turned;
            fastest = 0;
        }
        // Twenty turns or more each way: the piece never stops sweeping.
        EXPECT_GE(turnsLeft, 20) << "drop count " << c.dropCount;
        EXPECT_GE(turnsRight, 20) << "drop count " << c.dropCount;
    }
}
