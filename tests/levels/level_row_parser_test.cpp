/*
 * Checks the parser that turns one level row, a line of eleven columns joined by " | ", into a
 * LevelDefinition. The helper rowWith starts from one good set of columns and swaps in new text
 * for the columns a test is about, so the rest of the row stays valid. Accepted rows are compared
 * field by field. Rejected rows run through one parameterized test, where each case must raise a
 * LevelRowError whose message names the fault and quotes the whole row.
 */
#include "levels/defs/level_row_parser.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <array>
#include <initializer_list>
#include <ostream>
#include <string>
#include <utility>

namespace kalvorin {
namespace {

using ::testing::HasSubstr;

// A well-formed row, column by column, that each bad case below spoils in one column.
constexpr std::array<std::string_view, 11> kGoodColumns = {
    "7",    "4",
    "Box",  "1: Box, 2–3: BoxSmall",
    "4800", "150 / 330 / 400",
    "3",    "6–14: 0.7; 15–20: 0.9",
    "6",    "330",
    "—",
};

// Changes are applied in order, so a later change to the same column wins. The texts are not
// checked here: one that holds " | " itself adds a column to the row.
std::string rowWith(std::initializer_list<std::pair<std::size_t, std::string_view>> changes) {
    auto columns = kGoodColumns;
    // at() throws std::out_of_range for a column past 10, so a mistyped index stops the test
    // instead of writing outside the array.
    for (const auto& [column, text] : changes) columns.at(column) = text;
    std::string row;
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (i > 0) row += " | ";
        row += columns[i];
    }
    return row;
}

std::string rowWith(std::size_t column, std::string_view text) {
    return rowWith({{column, text}});
}

// Column 0 already reads "7", so this is the good row unchanged. Its last column is a bare dash,
// which leaves the next level at 7 + 1 = 8 and the slider limit at 56. The lone "6" for the sweep
// becomes one tier from count 0 with the same speed both ways.
TEST(LevelRowParser, FillsTheDefaultsARowLeavesOut) {
    const LevelDefinition def = parseLevelRow(rowWith(0, "7"));
    EXPECT_EQ(def.levelNumber, 7);
    EXPECT_EQ(def.firstPiece, PieceKind::Box);
    // The range "2–3: BoxSmall" spreads into two entries. With "1: Box" that makes three, one
    // fewer than the 4 drops, because the first piece has a column of its own.
    EXPECT_THAT(def.pieceSequence,
                ::testing::ElementsAre(PieceKind::Box, PieceKind::BoxSmall, PieceKind::BoxSmall));
    EXPECT_EQ(def.nextLevel, NextLevel(8));
    EXPECT_EQ(def.boxSmallSliderLimit, 56);
    ASSERT_EQ(def.sweepSpeeds.size(), 1u);
    EXPECT_EQ(def.sweepSpeeds[0].firstCount, 0);
    EXPECT_EQ(def.sweepSpeeds[0].leftward, 6);
    EXPECT_EQ(def.sweepSpeeds[0].rightward, 6);
    EXPECT_FALSE(def.instructionPages || def.rotor || def.finishOverlay);
}

TEST(LevelRowParser, ReadsASingleCountAsARangeOfOne) {
    const LevelDefinition def = parseLevelRow(rowWith(7, "3–9: 2; 10: 1.1"));
    ASSERT_EQ(def.cameraDrift.size(), 2u);
    EXPECT_EQ(def.cameraDrift[1].first, 10);
    EXPECT_EQ(def.cameraDrift[1].last, 10);
    EXPECT_DOUBLE_EQ(def.cameraDrift[1].pixelsPerFrame, 1.1);
}

constexpr std::array<std::string_view, 11> kColumnNames = {
    "levelNumber",   "dropsRequired",    "firstPiece",  "pieceSequence",
    "scoreConstant", "starThresholds",   "freezeIndex", "cameraDrift",
    "sweepSpeeds",   "plankSpawnOffset", "otherFields",
};

// One way to spoil the good row. The column is an index into both kGoodColumns and kColumnNames,
// so those two arrays must keep the same order.
struct BadRow {
    std::size_t column;
    std::string_view text;
    std::string_view complaint;  // part of the message that must name the fault
};

// Names each case by its column and text in the test output.
void PrintTo(const BadRow& bad, std::ostream* out) {
    *out << kColumnNames[bad.column] << " '" << bad.text << "'";
}

class LevelRowParserRejects : public ::testing::TestWithParam<BadRow> {};

// Only LevelRowError is caught. Any other exception leaves the body and GoogleTest reports it as a
// failure, so a row refused with the wrong type of error does not pass.
TEST_P(LevelRowParserRejects, NamingColumnAndFault) {
    const BadRow& bad = GetParam();
    const std::string row = rowWith(bad.column, bad.text);
    try {
        parseLevelRow(row);
        // FAIL returns from the test, so it is reached only when the parser took the bad row
        // without throwing.
        FAIL() << "accepted: " << row;
    } catch (const LevelRowError& error) {
        EXPECT_THAT(error.what(), HasSubstr(bad.complaint));
        EXPECT_THAT(error.what(), HasSubstr(row));
    }
}

// Cases are grouped by column. Several sit right beside a legal value: level 0 and 41 around the
// range 1 to 40, or "14–20" after "6–14", which shares count 14. "1–2: Box" names 2 pieces where
// the row's 4 drops need 3. Ranges take an en dash, so "6-14" with a plain hyphen is refused. The
// complaints are substrings, and rewording a parser message means changing them here too.
INSTANTIATE_TEST_SUITE_P(
    Cases, LevelRowParserRejects,
    ::testing::Values(
        BadRow{0, "0", "levelNumber: a level number runs from 1 to 40"},
        BadRow{0, "41", "levelNumber: a level number runs from 1 to 40"},
        BadRow{0, "7x", "levelNumber: expected a whole number, got '7x'"},
        BadRow{1, "0", "dropsRequired: a level has at least one piece"},
        BadRow{2, "Circle", "firstPiece: expected a piece kind, got 'Circle'"},
        BadRow{2, "box", "firstPiece: expected a piece kind, got 'box'"},
        BadRow{3, "1: Box, 3: BoxSmall", "pieceSequence: entries must run on from drop 2"},
        BadRow{3, "1–2: Box", "pieceSequence: names 2 pieces after the first, but 4 pieces need 3"},
        BadRow{3, "1–4: Box", "pieceSequence: names 4 pieces after the first"},
        BadRow{3, "—", "pieceSequence: names 0 pieces after the first"},
        BadRow{3, "1 Box, 2–3: Box", "pieceSequence: expected 'k: Kind'"},
        BadRow{4, "0", "scoreConstant: the score constant is positive"},
        BadRow{5, "150 / 150 / 400", "starThresholds: expected strictly rising thresholds"},
        BadRow{5, "150 / 330", "starThresholds: expected three thresholds"},
        BadRow{6, "0", "freezeIndex: body places are counted from 1"},
        BadRow{7, "1–14: 0.7", "cameraDrift: expected a range from drop count 2 on"},
        BadRow{7, "6–14: 0.7; 14–20: 0.9", "cameraDrift: expected ranges in rising order"},
        BadRow{7, "15–20: 0.9; 6–14: 0.7", "cameraDrift: expected ranges in rising order"},
        BadRow{7, "14–6: 0.7", "cameraDrift: expected a range whose last count is not below"},
        BadRow{7, "6-14: 0.7", "cameraDrift: expected a range with an en dash"},
        BadRow{7, "6–14: 0", "cameraDrift: expected a number above 0, got '0'"},
        BadRow{7, "6–14: -0.7", "cameraDrift: expected a number above 0"},
        BadRow{7, "6–14: inf", "cameraDrift: expected a number, got 'inf'"},
        BadRow{7, "6–14: nan", "cameraDrift: expected a number, got 'nan'"},
        BadRow{7, "6–14 0.7", "cameraDrift: expected 'a–b: px'"},
        BadRow{8, "1: 6/6", "sweepSpeeds: expected a first tier from count 0"},
        BadRow{8, "0: 6/6; 0: 7/7", "sweepSpeeds: expected a first tier from count 0 and later"},
        BadRow{8, "0: 1/1; 10: 2/2; 15: 3/3; 20: 4/4", "sweepSpeeds: a row has one to three"},
        BadRow{8, "0: 6", "sweepSpeeds: expected 'left/right'"},
        BadRow{8, "0", "sweepSpeeds: expected a number above 0"},
        BadRow{9, "0", "plankSpawnOffset: the plank offset is a positive length"},
        BadRow{10, "rotation: 5", "other fields: expected instructionPages, rotor"},
        BadRow{10, "nextLevel: 8; nextLevel: 9", "other fields: expected each field at most once"},
        BadRow{10, "nextLevel: 41", "other fields: expected 'grid' or a level number"},
        BadRow{10, "nextLevel", "other fields: expected 'name: value'"},
        BadRow{10, "instructionPages: lvl1Instruction1", "expected two pictures"},
        BadRow{10, "finishOverlay: finish Img", "expected a picture name, got 'finish Img'"},
        BadRow{10, "boxSmallSliderLimit: 0", "expected a number above 0"},
        BadRow{10, "rotor: offset 180, hub 20, length 180", "expected 'offset X, hub R"},
        BadRow{10,
               "rotor: offset 180, hub 20, length 180, thickness 20, bars 0, speed 1.5, "
               "picture drehCircleMC",
               "expected at least one bar"},
        BadRow{10,
               "rotor: hub 20, offset 180, length 180, thickness 20, bars 1, speed 1.5, "
               "picture drehCircleMC",
               "expected 'offset ...', got 'hub 20'"}));

TEST(LevelRowParser, RejectsAWrongNumberOfColumns) {
    EXPECT_THROW(parseLevelRow("7 | 4 | Box"), LevelRowError);
    // The separator inside the text of column 10 splits it in two, which gives the row twelve
    // columns.
    EXPECT_THROW(parseLevelRow(rowWith(10, "— | extra")), LevelRowError);
}

// The default of one level further would give 41, which is no level, so row 40 is refused until
// its last column names a target. The second check changes two columns at once and gets the grid.
TEST(LevelRowParser, InsistsThatTheLastLevelNamesWhereItLeads) {
    EXPECT_THAT(
        [] { parseLevelRow(rowWith(0, "40")); },
        ::testing::ThrowsMessage<LevelRowError>(HasSubstr("the last level must name its next")));
    EXPECT_EQ(parseLevelRow(rowWith({{0, "40"}, {10, "nextLevel: grid"}})).nextLevel,
              NextLevel(LevelGrid{}));
}

}  // namespace
}  // namespace kalvorin
