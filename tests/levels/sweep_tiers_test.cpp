// The slider's sweep speeds of the later levels, watched on the motor of the hanging piece: the
// tier in force on either side of each change of tier, and the two directions' own speeds.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>

#include "levels/level_fixture.h"
#include "levels/level_rules.h"
#include "levels/piece_catalogue.h"

using kalvorin::LevelView;
using kalvorin::PieceKind;
using kalvorin::SweepTier;
using kalvorin::sweepTierAt;

namespace {

// After dropAndPark only the hanging piece is dynamic: moves it (both parts of an L piece)
// sideways by dx px at its own height.
void shiftHanging(LevelView& v, double dx) {
    for (b2Body* b = v.model().world()->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b->GetPosition();
        LevelFixture::place(b, p.x * 30 + dx, p.y * 30);
    }
}

float motorSpeed(const LevelView& v) {
    return v.model().prismaticJoint->GetMotorSpeed();
}

}  // namespace

TEST(SweepTiers, EachCountSweepsWithItsTiersLeftwardAndRightwardSpeeds) {
    struct Case {
        int level, dropCount;
        double leftward, rightward;
    };
    // In level order and, within a level, in rising drop counts: one level screen per level.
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
    std::unique_ptr<LevelFixture> f;
    for (const Case& c : cases) {
        if (!f || f->view().definition().levelNumber != c.level)
            f = std::make_unique<LevelFixture>(c.level);
        LevelView& v = f->view();
        while (v.model().dropClickCounter < c.dropCount) f->dropAndPark();
        ASSERT_NE(v.model().prismaticJoint, nullptr)
            << "level " << c.level << ", count " << c.dropCount;

        // Every piece is put on left of the band: its first frame gives it the rightward speed.
        f->frames(1);
        EXPECT_FLOAT_EQ(motorSpeed(v), float(c.rightward))
            << "level " << c.level << ", drop count " << c.dropCount << ", rightward";
        shiftHanging(v, v.SCREEN_HALF_WIDTH + 60 - v.model().box12->GetPosition().x * 30);
        f->frames(1);
        EXPECT_FLOAT_EQ(motorSpeed(v), float(-c.leftward))
            << "level " << c.level << ", drop count " << c.dropCount << ", leftward";
    }
}

TEST(SweepTiers, Level36CreepsRightAtOneAndRunsBackAtTwelve) {
    LevelFixture f(36);
    LevelView& v = f.view();
    const double bandRight = v.SCREEN_HALF_WIDTH + 50;
    const double bandLeft = v.SCREEN_HALF_WIDTH - 50;
    double x = v.model().box12->GetPosition().x * 30;
    int turnsLeft = 0, turnsRight = 0;
    // Two whole sweeps: 2 px a frame out to the right, back fast, and creeping right again.
    for (int frame = 0; frame < 600 && turnsRight < 1; ++frame) {
        const float before = v.model().prismaticJoint->GetMotorSpeed();
        f.frames(1);
        const float after = motorSpeed(v);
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
        x = v.model().box12->GetPosition().x * 30;
    }
    EXPECT_EQ(turnsLeft, 1);
    EXPECT_EQ(turnsRight, 1);
}

// However far the camera drift has carried the view, the slider holds a new piece on the line
// it was put on: a light piece that hangs after a long drift sweeps out past the band on either
// side for minutes of play at its tier's speed, level and at its spawn height, and the level goes
// on. (Hung from the point where the slider was before the drift, such a piece swung on a lever
// arm below it, swept faster than its tier and was at last flung out of the level.)
TEST(SweepTiers, APieceHungAfterALongDriftSweepsOnItsLineAtItsTiersSpeed) {
    struct Case {
        int driftCount;   // the view is left to drift at this count ...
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
        LevelFixture f(40);
        LevelView& v = f.view();
        while (v.model().dropClickCounter < c.driftCount) f.dropAndPark();
        f.frames(c.driftFrames);
        while (v.model().dropClickCounter < c.dropCount) f.dropAndPark();
        ASSERT_EQ(v.definition().pieceSequence[c.dropCount - 1], c.kind);
        ASSERT_GT(v.scrollOffset(), 1500) << "drop count " << c.dropCount;

        // The tier's speeds in px per frame: 30 px a metre, 2/30 s a frame.
        const SweepTier& tier = sweepTierAt(v.definition(), c.dropCount);
        const double leftward = tier.leftward * 2, rightward = tier.rightward * 2;
        const double line = v.model().box12->GetPosition().y * 30;
        const double centre = v.SCREEN_HALF_WIDTH;
        double x = v.model().box12->GetPosition().x * 30;
        double fastest = 0;  // in the sweep under way
        float motor = 0;
        int turnsLeft = 0, turnsRight = 0;
        for (int frame = 0; frame < kWatchFrames; ++frame) {
            f.frames(1);
            ASSERT_NE(v.img2->picture(), "lostbox")
                << "drop count " << c.dropCount << ", frame " << frame;
            ASSERT_NEAR(v.model().box12->GetPosition().y * 30, line, 0.5)
                << "drop count " << c.dropCount << ", frame " << frame;
            const double now = v.model().box12->GetPosition().x * 30;
            fastest = std::max(fastest, std::abs(now - x));
            x = now;
            const float turned = v.model().prismaticJoint->GetMotorSpeed();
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
