/*
 * Checks how one StoredValue is read in different ways: as a counter, a flag or an integer, and in
 * comparisons with text and numbers. A single table puts no value, numbers and text through the
 * same set of readings, so each row shows side by side where they disagree. The other tests look
 * closer at the order of no value, at writing numbers as text and at the strict reading of
 * numerals. NaN is an expected result in several places, so numbers that may be NaN go through a
 * helper of their own.
 */
#include "runtime/store/readings.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

namespace {

using rt::StoredValue;

constexpr double kNaN = std::numeric_limits<double>::quiet_NaN();
constexpr double kInf = std::numeric_limits<double>::infinity();

StoredValue none() {
    return {};
}
StoredValue num(double value) {
    return StoredValue::ofNumber(value);
}
StoredValue text(const char* value) {
    return StoredValue::ofText(value);
}

// NaN is unequal even to itself, so EXPECT_EQ would fail when both sides are rightly NaN. Other
// numbers, infinities included, must match exactly, with no tolerance.
void expectSameNumber(double expected, double actual, const std::string& what) {
    if (std::isnan(expected)) {
        EXPECT_TRUE(std::isnan(actual)) << what << " gave " << actual;
    } else {
        EXPECT_EQ(expected, actual) << what;
    }
}

// The kind is asked before the content is fetched; what is neither none nor a number is taken as
// text.
std::string describe(const StoredValue& value) {
    if (value.isNone()) return "no value";
    if (value.isNumber()) return "number " + std::to_string(value.number());
    return "text \"" + value.text() + "\"";
}

// Every reading of one value, compared with the text "1" and the number 1.
struct ReadingRow {
    StoredValue value;
    // Text counts only when the whole of it is a numeral: "12 stars" gives 0 here, though its
    // integer is 12. A NaN number stays NaN.
    double counter;
    // Numbers are set unless 0 or NaN, text as soon as it is not empty: the text "0" is set, the
    // number 0 is not.
    bool set;
    // Text is read up to the first character that fits no integer: "2.5" gives 2, "1e3" gives 1,
    // "0x1F" gives 0. Without leading digits it is NaN. A number passes unchanged, so 2.5 stays
    // 2.5.
    double integer;
    // Compares spelling, not worth: " 1 " fails here but passes equals1.
    bool equalsText1;
    bool equals1;
    // Text that is no numeral is neither less nor greater, so two false answers do not mean equal.
    bool less1;
    bool greater1;
};

TEST(Readings, EveryReadingOfEveryKindOfValue) {
    // clang-format off
    const std::vector<ReadingRow> rows = {
        // value            counter  set    integer  =="1"  ==1    <1     >1
        {none(),           0,       false, kNaN,    false, false, true,  false},
        {num(0),           0,       false, 0,       false, false, true,  false},
        {num(1),           1,       true,  1,       true,  true,  false, false},
        {num(2.5),         2.5,     true,  2.5,     false, false, false, true},
        {num(-3),          -3,      true,  -3,      false, false, true,  false},
        {num(kNaN),        kNaN,    false, kNaN,    false, false, false, false},
        {text(""),         0,       false, kNaN,    false, false, true,  false},
        {text("0"),        0,       true,  0,       false, false, true,  false},
        {text("1"),        1,       true,  1,       true,  true,  false, false},
        {text(" 1 "),      1,       true,  1,       false, true,  false, false},
        {text("an"),       0,       true,  kNaN,    false, false, false, false},
        {text("12 stars"), 0,       true,  12,      false, false, false, false},
        {text("2.5"),      2.5,     true,  2,       false, false, false, true},
        {text(" -3"),      -3,      true,  -3,      false, false, true,  false},
        {text("+7"),       7,       true,  7,       false, false, false, true},
        {text("+"),        0,       true,  kNaN,    false, false, false, false},
        {text(".5"),       0.5,     true,  kNaN,    false, false, true,  false},
        {text("1e3"),      1000,    true,  1,       false, false, false, true},
        {text("0x1F"),     0,       true,  0,       false, false, false, false},
        {text("inf"),      0,       true,  kNaN,    false, false, false, false},
    };
    // clang-format on
    for (const ReadingRow& row : rows) {
        const std::string what = describe(row.value);
        expectSameNumber(row.counter, rt::asCounter(row.value), "asCounter of " + what);
        EXPECT_EQ(row.set, rt::isSet(row.value)) << "isSet of " << what;
        expectSameNumber(row.integer, rt::parseInteger(row.value), "parseInteger of " + what);
        EXPECT_EQ(row.equalsText1, rt::equalsText(row.value, "1")) << what << " == \"1\"";
        EXPECT_EQ(row.equals1, rt::equalsNumber(row.value, 1)) << what << " == 1";
        EXPECT_EQ(row.less1, rt::lessThan(row.value, 1)) << what << " < 1";
        EXPECT_EQ(row.greater1, rt::greaterThan(row.value, 1)) << what << " > 1";
    }
}

TEST(Readings, NoValueEqualsNoNumberButCountsAsZeroInOrder) {
    // Against 0, no value is neither equal, less nor greater, so equality cannot be worked out
    // from the two order tests.
    EXPECT_FALSE(rt::equalsNumber(none(), 0));
    EXPECT_FALSE(rt::lessThan(none(), 0));
    EXPECT_FALSE(rt::greaterThan(none(), 0));
    EXPECT_TRUE(rt::greaterThan(none(), -1));
    EXPECT_FALSE(rt::equalsText(none(), ""));
    // The star and badge tests of the game.
    EXPECT_TRUE(rt::lessThan(num(1), 3));
    EXPECT_FALSE(rt::lessThan(num(3), 2));
    EXPECT_TRUE(rt::greaterThan(num(66), 65));
    EXPECT_FALSE(rt::greaterThan(num(65), 65));
}

TEST(Readings, NumberTextHasNoFractionForWholeNumbers) {
    // Negative zero loses its sign, and the exponent form begins between 1e20 and 1e21.
    const std::vector<std::pair<double, std::string>> cases = {
        {1, "1"},
        {0, "0"},
        {-0.0, "0"},
        {-40, "-40"},
        {2.5, "2.5"},
        {0.1, "0.1"},
        {123456789012, "123456789012"},
        {1e20, "100000000000000000000"},
        {1e21, "1e+21"},
        {kNaN, "NaN"},
        {kInf, "Infinity"},
        {-kInf, "-Infinity"},
    };
    for (const auto& [number, expected] : cases) {
        EXPECT_EQ(expected, rt::numberText(number)) << number;
    }
}

TEST(Readings, TextToNumberTakesOnlyWholeDecimalNumerals) {
    // Blanks around a numeral are skipped and blank text is 0, but a stray character spoils the
    // whole: "1 2" is NaN where parseInteger would stop after the 1. The two long strings leave
    // the range of a double without an exponent: 1 with 400 zeros overflows to infinity, and the 1
    // after 400 decimal zeros sinks to 0.
    const std::vector<std::pair<std::string, double>> cases = {
        {"12", 12},
        {"  -1.5\t", -1.5},
        {"5.", 5},
        {"2E3", 2000},
        {"", 0},
        {"   ", 0},
        {"1e", kNaN},
        {"--1", kNaN},
        {"1 2", kNaN},
        {"nan", kNaN},
        {"0x10", kNaN},
        {"1e400", kInf},
        {"-1e400", -kInf},
        {"1e-400", 0},
        {"1" + std::string(400, '0'), kInf},
        {"0." + std::string(400, '0') + "1", 0},
    };
    for (const auto& [numeral, expected] : cases) {
        expectSameNumber(expected, rt::textToNumber(numeral), "\"" + numeral + "\"");
    }
    // 1e20 is beyond any 64-bit integer, so the digits must be gathered as a double.
    EXPECT_EQ(1e20, rt::parseInteger(text("100000000000000000000xyz")));
    EXPECT_EQ(kInf, rt::parseInteger(StoredValue::ofText(std::string(400, '9'))));
}

}  // namespace
