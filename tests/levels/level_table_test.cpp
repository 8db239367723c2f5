/*
 * Checks the level table that the game builds from its text rows. Some tests walk over every row
 * and hold it to general rules, while others compare chosen levels with values written out here,
 * so that a slip in a row shows up even when the row still parses. The star bounds tie score
 * constants and thresholds to the scoring functions. The last tests build tables from altered sets
 * of rows and read piece names back to their kinds. The tests on finished levels share the one
 * table instance and only read from it.
 */
#include "levels/defs/level_table.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "levels/defs/level_row_parser.h"
#include "levels/defs/level_rows.h"
#include "levels/defs/level_rules.h"

namespace kalvorin {
namespace {

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

const LevelTable& table() {
    return LevelTable::instance();
}

// The whole pieces of a level in hanging order: the first piece, then the sequence.
std::vector<PieceKind> piecesOf(const LevelDefinition& def) {
    // The result has one entry per drop the level needs, and index i holds piece number i + 1.
    // Tests that count or number whole pieces use this list, since pieceSequence alone lacks the
    // first piece.
    std::vector<PieceKind> pieces{def.firstPiece};
    pieces.insert(pieces.end(), def.pieceSequence.begin(), def.pieceSequence.end());
    return pieces;
}

// row() takes the level number, counted from 1, so a table that is off by one or out of order
// fails here.
TEST(LevelTable, HoldsEveryLevelUnderItsOwnNumber) {
    ASSERT_EQ(table().rows().size(), 40u);
    for (int n = 1; n <= 40; ++n) EXPECT_EQ(table().row(n).levelNumber, n);
}

// 0 and 41 are the nearest numbers on either side of the valid range. They must throw and not fall
// back to a neighbouring level.
TEST(LevelTable, RefusesNumbersOutsideTheGame) {
    for (int n : {0, -1, 41, 1000}) EXPECT_THROW(table().row(n), std::out_of_range) << n;
}

TEST(LevelTable, EveryRowKeepsTheRulesTheLevelScreenReliesOn) {
    for (const LevelDefinition& def : table().rows()) {
        // Adds the level to every failure inside the loop, which the plain checks below would not
        // name.
        SCOPED_TRACE("level " + std::to_string(def.levelNumber));
        const int n = def.levelNumber;

        // The first piece stands in its own field, so the sequence is one shorter than the number
        // of drops: 40 entries for the 41 drops of level 40.
        EXPECT_EQ(static_cast<int>(def.pieceSequence.size()), def.dropsRequired - 1);
        EXPECT_GT(def.scoreConstant, 0);
        EXPECT_LT(def.starThresholds[0], def.starThresholds[1]);
        EXPECT_LT(def.starThresholds[1], def.starThresholds[2]);
        EXPECT_GE(def.freezeIndex, 1);

        ASSERT_FALSE(def.cameraDrift.empty());
        // Starting at 1 lets the first range begin at 2, the lowest count allowed. Both ends of a
        // range belong to it, so the next must start above the last end: in level 12, 3 to 9 is
        // followed by 10 to 10, and 10 > 9 holds. Gaps between ranges are allowed.
        int previousLast = 1;
        for (const DriftRange& range : def.cameraDrift) {
            EXPECT_GE(range.first, 2);
            EXPECT_GE(range.last, range.first);
            EXPECT_GT(range.first, previousLast) << "ranges overlap or run backwards";
            EXPECT_GT(range.pixelsPerFrame, 0);
            previousLast = range.last;
        }

        // Must stop the test when it fails, because front() on an empty vector is undefined.
        ASSERT_FALSE(def.sweepSpeeds.empty());
        EXPECT_LE(def.sweepSpeeds.size(), 3u);
        // With a tier from count 0 there is a speed for every drop count, even before the first
        // drop.
        EXPECT_EQ(def.sweepSpeeds.front().firstCount, 0);
        for (std::size_t i = 0; i < def.sweepSpeeds.size(); ++i) {
            if (i > 0) {
                EXPECT_GT(def.sweepSpeeds[i].firstCount, def.sweepSpeeds[i - 1].firstCount);
            }
            EXPECT_GT(def.sweepSpeeds[i].leftward, 0);
            EXPECT_GT(def.sweepSpeeds[i].rightward, 0);
        }

        // NextLevel holds either a level number or the grid. Only level 40 leads to the grid; the
        // others lead one level on.
        EXPECT_EQ(def.nextLevel, n == 40 ? NextLevel(LevelGrid{}) : NextLevel(n + 1));
        // Comparing has_value() with the condition checks both directions: the extra must be there
        // on its own level and absent on the other 39.
        EXPECT_EQ(def.instructionPages.has_value(), n == 1);
        EXPECT_EQ(def.rotor.has_value(), n == 10);
        EXPECT_EQ(def.finishOverlay.has_value(), n == 40);
        EXPECT_EQ(def.boxSmallSliderLimit, n == 39 ? 96 : 56);

        const auto pieces = piecesOf(def);
        // isLPiece covers both mirrored kinds. The comparison below also works both ways, so
        // levels 38, 39 and 40 must each have at least one such piece.
        const bool hasLPiece = std::any_of(pieces.begin(), pieces.end(), isLPiece);
        EXPECT_EQ(hasLPiece, n >= 38) << "L pieces belong to levels 38 to 40 only";
    }
}

TEST(LevelTable, PlanksHangAt330ExceptWhereALevelMovesThem) {
    // Lists only the exceptions, in px. A level that is given another offset needs an entry here,
    // or it is held to 330.
    const std::map<int, int> moved = {{25, 380}, {27, 380}, {30, 380}, {32, 380}, {40, 410}};
    for (const LevelDefinition& def : table().rows()) {
        const auto it = moved.find(def.levelNumber);
        EXPECT_EQ(def.plankSpawnOffset, it == moved.end() ? 330 : it->second)
            << "level " << def.levelNumber;
    }
}

TEST(LevelTable, SweepTiersTakeTheThreeFormsOfTheRows) {
    for (const LevelDefinition& def : table().rows()) {
        SCOPED_TRACE("level " + std::to_string(def.levelNumber));
        std::vector<int> starts;
        for (const SweepTier& tier : def.sweepSpeeds) starts.push_back(tier.firstCount);
        const int n = def.levelNumber;
        // An assertion and not an expectation, because the two lines after it index the first
        // tier.
        if (n <= 30) {
            ASSERT_THAT(starts, ElementsAre(0));
            EXPECT_EQ(def.sweepSpeeds[0].leftward, 6);
            EXPECT_EQ(def.sweepSpeeds[0].rightward, 6);
        } else if (n == 31) {
            EXPECT_THAT(starts, ElementsAre(0, 16));
        } else if (n == 32) {
            EXPECT_THAT(starts, ElementsAre(0, 4));
        } else {
            // For levels 33 to 40 the speed changes at the 10th and the 15th drop, which gives the
            // spans 0 to 9, 10 to 14, and 15 onwards.
            EXPECT_THAT(starts, ElementsAre(0, 10, 15));
        }
    }
}

// Leftward and rightward speeds per tier, for the rows whose slider changes speed.
TEST(LevelTable, SweepSpeedsOfTheLaterLevels) {
    // Each pair is leftward first, then rightward. The order matters for levels 36 to 39, where
    // the two differ: level 36 starts at 12 leftward but 1 rightward.
    struct Speeds {
        int level;
        std::vector<std::pair<double, double>> tiers;
    };
    const Speeds cases[] = {
        {31, {{12, 12}, {6, 6}}},          {32, {{12, 12}, {6, 6}}},
        {33, {{1, 1}, {2, 2}, {3, 3}}},    {34, {{1, 1}, {2, 2}, {3, 3}}},
        {35, {{1, 1}, {6, 6}, {9, 9}}},    {36, {{12, 1}, {2, 2}, {3, 3}}},
        {37, {{1, 12}, {2, 12}, {13, 3}}}, {38, {{1, 12}, {2, 12}, {13, 3}}},
        {39, {{3, 12}, {3, 12}, {13, 3}}}, {40, {{6, 6}, {7, 7}, {8, 8}}},
    };
    for (const Speeds& expected : cases) {
        std::vector<std::pair<double, double>> tiers;
        for (const SweepTier& tier : table().row(expected.level).sweepSpeeds) {
            tiers.emplace_back(tier.leftward, tier.rightward);
        }
        // Comparing whole vectors also catches a missing or extra tier, which a loop over the
        // expected pairs could miss.
        EXPECT_EQ(tiers, expected.tiers) << "level " << expected.level;
    }
}

TEST(LevelTable, CameraDriftOfSelectedLevels) {
    // Each tuple is the first count, the last count and the px per frame. A single count has equal
    // ends, like {10, 10, 1.1} in level 12.
    struct Drift {
        int level;
        std::vector<std::tuple<int, int, double>> ranges;
    };
    const Drift cases[] = {
        {1, {{6, 14, 0.7}, {15, 20, 0.9}}},
        {8, {{8, 14, 0.7}, {15, 20, 0.9}}},
        {12, {{3, 9, 2}, {10, 10, 1.1}}},
        {14, {{2, 2, 0.8}, {3, 9, 1.9}, {10, 19, 2.5}}},
        {16, {{5, 6, 1}, {7, 9, 1.9}, {10, 19, 2}}},
        {17, {{5, 6, 1.4}, {7, 9, 1.4}, {10, 19, 1.6}}},
        {33, {{13, 19, 0.5}, {20, 20, 1}}},
        {34, {{13, 34, 0.3}, {35, 39, 0.7}}},
        {39, {{4, 11, 0.2}, {12, 15, 1.2}, {16, 29, 1.5}}},
        {40, {{4, 5, 0.7}, {6, 12, 1}, {13, 15, 1.1}, {16, 19, 0.2}, {20, 30, 1.4}, {31, 40, 0.3}}},
    };
    for (const Drift& expected : cases) {
        std::vector<std::tuple<int, int, double>> ranges;
        for (const DriftRange& r : table().row(expected.level).cameraDrift) {
            ranges.emplace_back(r.first, r.last, r.pixelsPerFrame);
        }
        // The comparison is exact, with no tolerance, so both sides must be the double nearest to
        // the same decimal. It also keeps neighbouring ranges apart: level 17 has 1.4 for 5 to 6
        // and again for 7 to 9, and joining them would fail.
        EXPECT_EQ(ranges, expected.ranges) << "level " << expected.level;
    }
}

TEST(LevelTable, ScalarsOfSelectedLevels) {
    struct Scalars {
        int level, dropsRequired;
        PieceKind firstPiece;
        int scoreConstant;
        std::array<int, 3> thresholds;
        int freezeIndex;
    };
    // The first two cases are the ones that leave the usual pattern: level 1 has thresholds 200,
    // 400 and 500, and level 2 has 200, 330 and 400 with a freeze index of 2. The others share
    // 150, 330, 400 and an index of 3.
    const Scalars cases[] = {
        {1, 1, PieceKind::Box, 2500, {200, 400, 500}, 3},
        {2, 2, PieceKind::Box, 2800, {200, 330, 400}, 2},
        {3, 3, PieceKind::BoxLong, 4400, {150, 330, 400}, 3},
        {6, 3, PieceKind::BoxSmall, 3600, {150, 330, 400}, 3},
        {12, 10, PieceKind::Box, 11600, {150, 330, 400}, 3},
        {25, 19, PieceKind::Box, 17600, {150, 330, 400}, 3},
        {34, 32, PieceKind::BoxLongBreit, 37200, {150, 330, 400}, 3},
        {36, 22, PieceKind::BoxSmall, 34000, {150, 330, 400}, 3},
        {38, 22, PieceKind::HufRechts, 37600, {150, 330, 400}, 3},
        {40, 41, PieceKind::BoxLong, 40000, {150, 330, 400}, 3},
    };
    for (const Scalars& expected : cases) {
        SCOPED_TRACE("level " + std::to_string(expected.level));
        const LevelDefinition& def = table().row(expected.level);
        EXPECT_EQ(def.dropsRequired, expected.dropsRequired);
        EXPECT_EQ(def.firstPiece, expected.firstPiece);
        EXPECT_EQ(def.scoreConstant, expected.scoreConstant);
        EXPECT_EQ(def.starThresholds, expected.thresholds);
        EXPECT_EQ(def.freezeIndex, expected.freezeIndex);
    }
}

TEST(LevelTable, OneOffExtrasOfLevels1_10And40) {
    const auto& pages = table().row(1).instructionPages;
    // Each optional is asserted before it is read, since reaching into an empty one is undefined.
    ASSERT_TRUE(pages);
    EXPECT_EQ(pages->first, "lvl1Instruction1");
    EXPECT_EQ(pages->second, "lvl1Instruction2");

    const auto& rotor = table().row(10).rotor;
    ASSERT_TRUE(rotor);
    EXPECT_EQ(rotor->centreOffsetX, 180);
    EXPECT_EQ(rotor->hubRadius, 20);
    EXPECT_EQ(rotor->barLength, 180);
    EXPECT_EQ(rotor->barThickness, 20);
    EXPECT_EQ(rotor->barCount, 1);
    EXPECT_EQ(rotor->motorSpeed, 1.5);
    EXPECT_EQ(rotor->picture, "drehCircleMC");

    const auto& overlay = table().row(40).finishOverlay;
    ASSERT_TRUE(overlay);
    EXPECT_EQ(overlay->picture, "finishImg");
}

TEST(LevelTable, HangingOrderOfSelectedLevels) {
    using enum PieceKind;
    // The lists begin with the first piece, so level 4 shows three kinds for its three drops.
    EXPECT_THAT(piecesOf(table().row(4)), ElementsAre(Box, Box, Triangle));
    EXPECT_THAT(piecesOf(table().row(5)), ElementsAre(Box, Box, BoxSmall, BoxSmall));
    EXPECT_THAT(piecesOf(table().row(10)),
                ElementsAre(BoxLong, Box, Triangle, Triangle, SmallCircle, SmallCircle));
    EXPECT_THAT(piecesOf(table().row(24)),
                ElementsAre(Box, Box, BoxLongBreit, BoxLong, Triangle, SmallCircle, SmallCircle,
                            BoxLong, Box, SmallCircle, SmallCircle, Box, Box, Box, BoxLong));
    EXPECT_THAT(piecesOf(table().row(28)),
                ElementsAre(BoxLongBreit, Triangle, Triangle, Triangle, TriangleGespiegelt,
                            TriangleGespiegelt, Triangle, Triangle, TriangleGespiegelt));
}

// The kind counts that the level designs list beside their rows, as an independent check of the
// transcribed sequences.
TEST(LevelTable, PieceCountsByKind) {
    // The numbers follow the order of the kinds array below, and the two must be changed together.
    // They add up to the level's pieces: level 34 has 1 + 31 = 32, its number of drops. The two L
    // kinds are left out because none of these levels has them.
    struct Counts {
        int level;
        // Box, BoxLong, BoxLongBreit, BoxSmall, Triangle, TriangleGespiegelt, SmallCircle
        std::array<int, 7> byKind;
    };
    const Counts cases[] = {
        {13, {15, 0, 0, 0, 0, 0, 0}}, {14, {12, 2, 1, 0, 0, 0, 0}}, {15, {11, 2, 0, 2, 0, 0, 0}},
        {16, {10, 1, 0, 4, 0, 0, 0}}, {17, {8, 2, 1, 4, 0, 0, 0}},  {18, {4, 3, 0, 8, 0, 0, 0}},
        {19, {4, 2, 1, 5, 0, 0, 3}},  {20, {3, 2, 1, 4, 0, 0, 5}},  {21, {2, 1, 2, 2, 0, 0, 8}},
        {22, {2, 1, 2, 0, 2, 0, 8}},  {23, {2, 2, 2, 0, 3, 0, 6}},  {24, {6, 3, 1, 0, 1, 0, 4}},
        {25, {7, 1, 2, 0, 0, 0, 9}},  {26, {2, 0, 3, 4, 2, 0, 8}},  {27, {2, 0, 5, 5, 5, 0, 8}},
        {30, {0, 0, 2, 12, 3, 0, 2}}, {31, {10, 0, 3, 4, 0, 0, 5}}, {32, {2, 0, 3, 11, 2, 1, 3}},
        {33, {2, 1, 1, 9, 2, 1, 3}},  {34, {0, 0, 1, 31, 0, 0, 0}},
    };
    const std::array kinds = {PieceKind::Box,          PieceKind::BoxLong,
                              PieceKind::BoxLongBreit, PieceKind::BoxSmall,
                              PieceKind::Triangle,     PieceKind::TriangleGespiegelt,
                              PieceKind::SmallCircle};
    for (const Counts& expected : cases) {
        const auto pieces = piecesOf(table().row(expected.level));
        // The empty braces set the counts to zero before they are filled.
        std::array<int, 7> counted{};
        for (std::size_t i = 0; i < kinds.size(); ++i) {
            counted[i] = static_cast<int>(std::count(pieces.begin(), pieces.end(), kinds[i]));
        }
        EXPECT_EQ(counted, expected.byKind) << "level " << expected.level;
    }
}

// Where the L pieces come (by piece number, the first piece being 1) and how many bodies the
// pieces make, since each L piece is two.
TEST(LevelTable, LPiecesOfTheLastLevels) {
    // Positions are piece numbers, not drop numbers, and bodies is the total over the whole level.
    // Level 40 has 41 pieces, five of them L pieces, which makes 41 + 5 = 46 bodies.
    struct LPieces {
        int level;
        std::vector<int> hufRechts, hufLinks;
        int bodies;
    };
    const LPieces cases[] = {
        {38, {1}, {}, 23},
        {39, {1, 7}, {4, 10}, 26},
        {40, {2, 6, 7}, {4, 8}, 46},
    };
    for (const LPieces& expected : cases) {
        SCOPED_TRACE("level " + std::to_string(expected.level));
        const auto pieces = piecesOf(table().row(expected.level));
        std::vector<int> hufRechts, hufLinks;
        int bodies = 0;
        for (std::size_t i = 0; i < pieces.size(); ++i) {
            // The list starts with the first piece, so index 0 is piece 1.
            const int number = static_cast<int>(i) + 1;
            if (pieces[i] == PieceKind::HufRechts) hufRechts.push_back(number);
            if (pieces[i] == PieceKind::HufLinks) hufLinks.push_back(number);
            bodies += isLPiece(pieces[i]) ? 2 : 1;
        }
        EXPECT_THAT(hufRechts, ElementsAreArray(expected.hufRechts));
        EXPECT_THAT(hufLinks, ElementsAreArray(expected.hufLinks));
        EXPECT_EQ(bodies, expected.bodies);
    }
}

TEST(LevelTable, Level40PutsItsSixPlanksOnWithDrops9_13_14_25_29And30) {
    const auto& sequence = table().row(40).pieceSequence;
    std::vector<int> drops;
    for (std::size_t i = 0; i < sequence.size(); ++i) {
        // Index 0 of the sequence belongs to drop 1, since the first piece already hangs before
        // any drop. A plank at index 8 therefore comes with drop 9, though it is the tenth piece
        // of the level.
        if (sequence[i] == PieceKind::BoxLongBreit) drops.push_back(static_cast<int>(i) + 1);
    }
    EXPECT_THAT(drops, ElementsAre(9, 13, 14, 25, 29, 30));
}

// The star bounds that the level designs give for each level, in whole seconds at the win: the
// last time at which a star is certain (random part 0) and the last at which it is still possible
// (random part 10). They pin down each row's score constant and thresholds together.
TEST(LevelTable, StarBoundsAgreeWithScoreConstantAndThresholds) {
    // Times are whole seconds. Fewer stars can be had for longer, so the bounds shrink from one
    // star to three: for level 6 the certain ones are 23, 10 and 8.
    struct Bounds {
        int level;
        // for one, two and three stars: {certain up to, possible up to}
        std::array<std::pair<int, int>, 3> byStars;
    };
    const Bounds cases[] = {
        {6, {{{23, 25}, {10, 11}, {8, 9}}}},         {7, {{{47, 51}, {21, 22}, {17, 18}}}},
        {8, {{{50, 54}, {22, 23}, {18, 19}}}},       {9, {{{39, 42}, {18, 18}, {14, 15}}}},
        {10, {{{53, 56}, {24, 24}, {19, 20}}}},      {11, {{{45, 48}, {20, 21}, {16, 17}}}},
        {12, {{{77, 82}, {35, 36}, {28, 29}}}},      {13, {{{106, 113}, {48, 49}, {39, 40}}}},
        {14, {{{103, 111}, {47, 48}, {38, 39}}}},    {15, {{{116, 125}, {53, 54}, {43, 45}}}},
        {16, {{{114, 122}, {52, 53}, {42, 44}}}},    {17, {{{106, 113}, {48, 49}, {39, 40}}}},
        {18, {{{111, 119}, {50, 52}, {41, 43}}}},    {19, {{{114, 122}, {52, 53}, {42, 44}}}},
        {20, {{{106, 113}, {48, 49}, {39, 40}}}},    {21, {{{87, 93}, {39, 41}, {32, 33}}}},
        {22, {{{95, 102}, {43, 44}, {35, 36}}}},     {23, {{{114, 122}, {52, 53}, {42, 44}}}},
        {24, {{{132, 142}, {60, 62}, {49, 51}}}},    {25, {{{116, 125}, {53, 54}, {43, 45}}}},
        {26, {{{98, 105}, {44, 46}, {36, 37}}}},     {27, {{{159, 170}, {72, 74}, {59, 61}}}},
        {28, {{{50, 54}, {22, 23}, {18, 19}}}},      {29, {{{151, 162}, {68, 71}, {56, 58}}}},
        {30, {{{124, 133}, {56, 58}, {46, 48}}}},    {31, {{{154, 165}, {70, 72}, {57, 59}}}},
        {32, {{{154, 165}, {70, 72}, {57, 59}}}},    {33, {{{170, 182}, {77, 79}, {63, 65}}}},
        {34, {{{247, 264}, {112, 116}, {92, 95}}}},  {35, {{{172, 185}, {78, 81}, {64, 66}}}},
        {36, {{{225, 241}, {102, 106}, {84, 87}}}},  {37, {{{236, 253}, {107, 111}, {88, 91}}}},
        {38, {{{249, 267}, {113, 117}, {93, 96}}}},  {39, {{{217, 233}, {99, 102}, {81, 83}}}},
        {40, {{{265, 284}, {121, 124}, {99, 102}}}},
    };
    // The two ends of the luck that pointsFor takes. The value stays below 1, and 0.99 already
    // gives the full random part.
    constexpr double kNoLuck = 0.0;     // random part 0
    constexpr double kFullLuck = 0.99;  // random part 10
    for (const Bounds& expected : cases) {
        const LevelDefinition& def = table().row(expected.level);
        for (int stars = 1; stars <= 3; ++stars) {
            SCOPED_TRACE("level " + std::to_string(expected.level) + ", " + std::to_string(stars) +
                         " stars");
            // The array starts at 0 while stars start at 1, hence the subtraction.
            const auto [certain, possible] = expected.byStars[stars - 1];
            const int K = def.scoreConstant;
            // Each bound is tested from both sides, at the bound and one second later. For one
            // star in level 6, 23 seconds must still earn it without luck and 24 must not; with
            // full luck the same holds for 25 and 26. A score constant that is too low breaks the
            // first kind of check, and one that is too high breaks the second.
            EXPECT_GE(starsFor(def, pointsFor(K, certain, kNoLuck)), stars);
            EXPECT_LT(starsFor(def, pointsFor(K, certain + 1, kNoLuck)), stars);
            EXPECT_GE(starsFor(def, pointsFor(K, possible, kFullLuck)), stars);
            EXPECT_LT(starsFor(def, pointsFor(K, possible + 1, kFullLuck)), stars);
        }
    }
}

TEST(LevelTable, NeedsExactlyOneRowPerLevel) {
    std::vector<std::string_view> rows;
    // The sets are joined in level order, so level n stands at index n - 1. The two altered copies
    // below rely on that to pick out their level.
    for (const auto set :
         {level_rows::levels01To02(), level_rows::levels03To10(), level_rows::levels11To18(),
          level_rows::levels19To26(), level_rows::levels27To34(), level_rows::levels35To40()}) {
        rows.insert(rows.end(), set.begin(), set.end());
    }
    // The untouched set has to pass first. Only then can the failures below be put down to the one
    // row that was changed.
    EXPECT_NO_THROW(LevelTable::fromRows(rows));

    // Works on a copy, so the next case starts again from the complete set.
    auto missing = rows;
    missing.erase(missing.begin() + 16);  // level 17
    EXPECT_THAT(
        [&] { LevelTable::fromRows(missing); },
        ::testing::ThrowsMessage<LevelRowError>(::testing::HasSubstr("level 17 has no row")));

    // Level 5 now stands at its own place and again at the end, 41 rows in all. No level is
    // missing, so the complaint can only be about the duplicate.
    auto twice = rows;
    twice.push_back(rows[4]);  // level 5
    EXPECT_THAT([&] { LevelTable::fromRows(twice); },
                ::testing::ThrowsMessage<LevelRowError>(
                    ::testing::HasSubstr("level 5 has more than one row")));
}

TEST(PieceKind, NamesReadBackToTheirKind) {
    const std::vector<std::string_view> names = {"Box",         "BoxLong",   "BoxLongBreit",
                                                 "BoxSmall",    "Triangle",  "TriangleGespiegelt",
                                                 "SmallCircle", "HufRechts", "HufLinks"};
    // The loop pairs names and kinds by index. Asserting equal sizes keeps it inside both, and
    // makes a newly added kind fail here until its name is listed.
    ASSERT_EQ(names.size(), kAllPieceKinds.size());
    for (std::size_t i = 0; i < names.size(); ++i) {
        // Both directions are checked, because the parser needs the name to find the kind and a
        // one-way check would miss two kinds that share a name.
        EXPECT_EQ(pieceKindName(kAllPieceKinds[i]), names[i]);
        EXPECT_EQ(pieceKindFromName(names[i]), kAllPieceKinds[i]);
    }
    // Case counts. An unknown name gives an empty result instead of an exception, and the row
    // parser turns "box" into an error of its own.
    EXPECT_EQ(pieceKindFromName("box"), std::nullopt);
}

}  // namespace
}  // namespace kalvorin
