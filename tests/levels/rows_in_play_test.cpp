// What the rows of levels 6 to 26 bring into play beyond the first five levels, on the level
// model: drift ranges that start at the second or third drop and end where their row says,
// points whose quotient lies on a half, and level 10's bar.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

#include "levels/level_geometry.h"
#include "levels/model_fixture.h"
#include "runtime/platform.h"

using kalvorin::LevelModel;

namespace {

// Drops the hanging piece (or only raises the count once none hangs) and parks the piece far
// off to the side as a static body, so that no fall can end the level while the test counts.
// Unlike parkAfterDrop it leaves every other body, level 10's bar too, where it is.
void dropAndParkThePiece(LevelModel& m) {
    b2Body* piece = sliderOf(m) ? latestPieceOf(m) : nullptr;
    m.removeJoint();
    if (!piece) return;
    placeAtRest(piece, -3000 - 300 * m.drops(), 0);
    piece->SetType(b2_staticBody);
}

void dropUntil(LevelModel& m, int count) {
    while (m.drops() < count) dropAndParkThePiece(m);
}

bool lossDetected(const LevelModel& m) {
    return m.reading().lossDelayRunning;
}

}  // namespace

TEST(CameraDrift, EachRangeHoldsFromItsFirstToItsLastCountInPlay) {
    struct Step {
        int count;
        double perFrame;
    };
    struct Case {
        int level;
        std::vector<Step> steps;
    };
    const Case cases[] = {
        // From the third drop; the second range lies wholly past the last drop (5).
        {11, {{1, 0}, {2, 0}, {3, 1.8}, {14, 1.8}, {15, 0.9}, {20, 0.9}, {21, 0}}},
        // A range of the one count 10, the last drop's, then nothing.
        {12, {{2, 0}, {3, 2}, {9, 2}, {10, 1.1}, {11, 0}}},
        {13, {{2, 0}, {3, 2.2}, {14, 2.2}, {15, 1.3}, {20, 1.3}, {21, 0}}},
        // A range of the one count 2: the second drop.
        {14, {{1, 0}, {2, 0.8}, {3, 1.9}, {9, 1.9}, {10, 2.5}, {19, 2.5}, {20, 0}}},
        {15, {{1, 0}, {2, 0.7}, {3, 1.7}, {10, 1.9}}},
        {16, {{4, 0}, {5, 1}, {6, 1}, {7, 1.9}, {10, 2}}},
        // Two adjoining ranges at one speed drift without a break.
        {17, {{4, 0}, {5, 1.4}, {6, 1.4}, {7, 1.4}, {10, 1.6}}},
        {24, {{2, 0}, {3, 1.1}, {6, 1.1}, {7, 0.9}, {19, 0.9}, {20, 0}}},
        {25, {{2, 0}, {3, 0.9}, {8, 0.9}, {9, 0.6}, {19, 0.6}, {20, 0}}},
        {26, {{2, 0}, {3, 0.2}, {8, 0.2}, {9, 0.2}, {19, 0.2}, {20, 0}}},
        // Only presses after the last piece (6) reach level 8's first range.
        {8, {{6, 0}, {7, 0}, {8, 0.7}, {14, 0.7}, {15, 0.9}}},
    };
    for (const Case& c : cases) {
        ModelFixture run(c.level);
        LevelModel& m = run.model;
        for (const Step& s : c.steps) {
            dropUntil(m, s.count);
            const double before = m.scrollOffset();
            run.frames(3);
            EXPECT_NEAR(m.scrollOffset() - before, 3 * s.perFrame, 1e-9)
                << "level " << c.level << ", drop count " << s.count;
        }
        EXPECT_FALSE(lossDetected(m)) << "level " << c.level;
    }
}

TEST(WinPoints, AQuotientOnAHalfRoundsUpInTheLevelsWonAtThirtyTwoSeconds) {
    struct Case {
        int level;
        int points;  // K / 32 lies on a half
    };
    const Case cases[] = {{11, 213}, {12, 363}, {26, 463}};
    for (const Case& c : cases) {
        ModelFixture run(c.level);
        run.randomPart = 0;  // the points show the quotient's rounding alone
        dropUntil(run.model, run.def.dropsRequired);
        run.frames(1);               // the countdown starts
        run.model.setStopwatch(30);  // two stopwatch ticks fall inside the countdown
        run.clock.advanceMs(2000);
        ASSERT_EQ(run.wins.size(), 1u) << "level " << c.level << " was not won";
        EXPECT_EQ(run.wins.front().seconds, 32) << "level " << c.level;
        EXPECT_EQ(run.wins.front().points, c.points) << "level " << c.level;
    }
}

TEST(Rotor, TurnsATenthOfARadianAFrame) {
    struct Case {
        int frames;
        double bodyRadians;
    };
    const Case cases[] = {{1, -0.1}, {10, -1.0}, {16, -1.6}};
    for (const Case& c : cases) {
        ModelFixture run(10);
        run.frames(c.frames);
        EXPECT_NEAR(rotorOf(run.model)->GetAngle(), c.bodyRadians, 1e-3) << c.frames << " frames";
    }
}

// On a screen this short the hub (180 px) lies below the loss line of a base block centred at
// 195 px. The bar is held by its joint and cannot come down, so it does not lose the level; a
// piece that does come down still does.
TEST(Rotor, OnAScreenTooShortForItsHubTheBarLosesNothingButAFallingPieceStillDoes) {
    ModelFixture run(10, {ModelFixture::kHalfWidth, 360, 1, 100});
    LevelModel& m = run.model;
    ASSERT_TRUE(
        kalvorin::isBelowLossLine(rotorOf(m)->GetPosition().y, baseBlockOf(m)->GetPosition().y));
    dropAndParkThePiece(m);
    run.frames(30);
    EXPECT_FALSE(lossDetected(m));
    const double angle = rotorOf(m)->GetAngle();
    run.frames(1);
    EXPECT_NEAR(rotorOf(m)->GetAngle(), angle - 0.1, 1e-3);  // the bar turns on

    b2Body* second = latestPieceOf(m);
    m.removeJoint();
    placeAtRest(second, 100, baseBlockOf(m)->GetPosition().y * 30);
    run.frames(1);
    EXPECT_TRUE(lossDetected(m));
}
