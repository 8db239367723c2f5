#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>

#include "levels/defs/level_rules.h"
#include "levels/defs/level_table.h"

namespace kalvorin {
namespace {

const LevelDefinition& level(int n) {
    return LevelTable::instance().row(n);
}

TEST(PointsFor, RoundsBothTermsHalfUp) {
    struct Case {
        int K, seconds;
        double random;
        int points;
    };
    const Case cases[] = {
        {2500, 8, 0.0, 313},     // level 1: 312.5 goes up
        {2500, 5, 0.0, 500},     // level 1 at 5 s
        {2500, 13, 0.0, 192},    // level 1 at 13 s: 192.3
        {2800, 7, 0.0, 400},     // level 2 at 7 s, no luck
        {2800, 7, 0.999, 410},   // level 2 at 7 s, full luck
        {6800, 32, 0.0, 213},    // level 11: 212.5
        {11600, 32, 0.0, 363},   // level 12: 362.5
        {14800, 32, 0.0, 463},   // level 26: 462.5
        {7600, 32, 0.0, 238},    // level 8: 237.5
        {16800, 64, 0.0, 263},   // level 18: 262.5
        {11600, 35, 0.0, 331},   // level 12: 331.4 goes down
        {4400, 11, 0.049, 400},  // a random share of 0.49 goes down to 0
        {4400, 11, 0.05, 401},   // a random share of 0.5 goes up to 1
        {4400, 11, 0.949, 409},  // 9.49 goes down to 9
        {4400, 11, 0.95, 410},   // 9.5 goes up to 10
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointsFor(c.K, c.seconds, c.random), c.points)
            << "K " << c.K << ", " << c.seconds << " s, random " << c.random;
    }
}

// A zero or negative stopwatch would divide by zero, and a random draw outside [0, 1) would push
// the random part outside 0 to 10; neither may reach the int conversion.
TEST(PointsFor, StaysFiniteAndInRangeOnInputsThePlayCannotProduce) {
    constexpr double kInf = std::numeric_limits<double>::infinity();
    constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        int seconds;
        double random;
        int points;
    };
    const Case cases[] = {
        {0, 0.0, 2500}, {-3, 0.0, 2500}, {0, 0.5, 2505},  {1, kNaN, 2500},  {1, 1.0, 2510},
        {1, 7.0, 2510}, {1, -0.2, 2500}, {1, kInf, 2510}, {1, -kInf, 2500},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(pointsFor(2500, c.seconds, c.random), c.points)
            << c.seconds << " s, random " << c.random;
    }
}

// The score server refuses totals above this bound, so no win the rules allow may pass it.
TEST(MostPoints, BoundEveryWinAndSumOverTheLevels) {
    std::int64_t total = 0;
    for (const LevelDefinition& def : LevelTable::instance().rows()) {
        const int most = mostPointsOfWin(def);
        EXPECT_EQ(most, (def.scoreConstant + 1) / 2 + 10) << "level " << def.levelNumber;
        for (int seconds = kFewestSecondsOfAWin; seconds <= 300; ++seconds)
            for (double random : {0.0, 0.5, 0.999, 1.0})
                ASSERT_LE(pointsFor(def.scoreConstant, seconds, random), most)
                    << "level " << def.levelNumber << ", " << seconds << " s";
        total += most;
    }
    EXPECT_EQ(mostTotalPoints(LevelTable::instance().rows()), total);
    EXPECT_EQ(total, 343'850);
    EXPECT_EQ(mostPointsOfWin(level(1)), 1260);
}

TEST(StarsFor, NeedPointsStrictlyAboveEachThreshold) {
    struct Case {
        int level, points, stars;
    };
    const Case cases[] = {
        {1, 200, 0}, {1, 201, 1}, {1, 400, 1}, {1, 401, 2}, {1, 500, 2}, {1, 501, 3},
        {2, 400, 2}, {2, 401, 3}, {2, 330, 1}, {6, 150, 0}, {6, 151, 1}, {6, 0, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(starsFor(level(c.level), c.points), c.stars)
            << "level " << c.level << ", " << c.points << " points";
    }
}

TEST(SweepTierAt, TakesTheLastTierStartedByTheDropCount) {
    struct Case {
        int level, dropCount;
        std::size_t tier;  // index into the row's tiers
    };
    const Case cases[] = {
        {1, 0, 0},  {1, 50, 0},  {31, 0, 0},  {31, 15, 0}, {31, 16, 1}, {31, 21, 1},
        {32, 3, 0}, {32, 4, 1},  {33, 9, 0},  {33, 10, 1}, {33, 14, 1}, {33, 15, 2},
        {36, 9, 0}, {36, 10, 1}, {39, 14, 1}, {39, 15, 2}, {40, 0, 0},  {40, 41, 2},
    };
    for (const Case& c : cases) {
        const LevelDefinition& def = level(c.level);
        EXPECT_EQ(&sweepTierAt(def, c.dropCount), &def.sweepSpeeds[c.tier])
            << "level " << c.level << ", drop count " << c.dropCount;
    }
}

TEST(SweepTierAt, RefusesANegativeDropCount) {
    EXPECT_THROW(sweepTierAt(level(33), -1), std::invalid_argument);
}

TEST(DriftSpeedAt, HoldsFromTheFirstToTheLastCountOfARange) {
    struct Case {
        int level, dropCount;
        double speed;
    };
    const Case cases[] = {
        {1, 0, 0},    {1, 5, 0},     {1, 6, 0.7},  {1, 14, 0.7}, {1, 15, 0.9},  {1, 20, 0.9},
        {1, 21, 0},   {12, 2, 0},    {12, 3, 2},   {12, 9, 2},   {12, 10, 1.1}, {12, 11, 0},
        {14, 1, 0},   {14, 2, 0.8},  {14, 3, 1.9}, {16, 4, 0},   {16, 5, 1},    {40, 3, 0},
        {40, 4, 0.7}, {40, 40, 0.3}, {40, 41, 0},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(driftSpeedAt(level(c.level), c.dropCount), c.speed)
            << "level " << c.level << ", drop count " << c.dropCount;
    }
}

}  // namespace
}  // namespace kalvorin
