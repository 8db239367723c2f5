// The slider's sweep speeds of the later levels, watched on the motor of the hanging piece: the
// tier in force on either side of each change of tier, and the two directions' own speeds.

#include <gtest/gtest.h>

#include <memory>

#include "levels/level_fixture.h"

using kalvorin::LevelView;

namespace {

// After dropAndPark only the hanging piece is dynamic: moves it (both parts of an L piece)
// sideways by dx px at its own height.
void shiftHanging(LevelView& v, double dx) {
    for (b2Body* b = v._world->GetBodyList(); b; b = b->GetNext()) {
        if (b->GetType() != b2_dynamicBody) continue;
        const b2Vec2 p = b->GetPosition();
        LevelFixture::place(b, p.x * 30 + dx, p.y * 30);
    }
}

float motorSpeed(const LevelView& v) {
    return v.prismaticJoint->GetMotorSpeed();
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
        while (v.dropClickCounter < c.dropCount) f->dropAndPark();
        ASSERT_NE(v.prismaticJoint, nullptr) << "level " << c.level << ", count " << c.dropCount;

        // Every piece is put on left of the band: its first frame gives it the rightward speed.
        f->frames(1);
        EXPECT_FLOAT_EQ(motorSpeed(v), float(c.rightward))
            << "level " << c.level << ", drop count " << c.dropCount << ", rightward";
        shiftHanging(v, v.SCREEN_HALF_WIDTH + 60 - v.box12->GetPosition().x * 30);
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
    double x = v.box12->GetPosition().x * 30;
    int turnsLeft = 0, turnsRight = 0;
    // Two whole sweeps: 2 px a frame out to the right, back fast, and creeping right again.
    for (int frame = 0; frame < 600 && turnsRight < 1; ++frame) {
        const float before = v.prismaticJoint->GetMotorSpeed();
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
        x = v.box12->GetPosition().x * 30;
    }
    EXPECT_EQ(turnsLeft, 1);
    EXPECT_EQ(turnsRight, 1);
}
