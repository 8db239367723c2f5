/*
 * Turns one text row of '|' separated columns into a LevelDefinition, or throws a LevelRowError
 * that names the row and the column. The parser walks the columns from left to right; small
 * readers for numbers, ranges, kinds and pictures check the single values, and the column readers
 * built on them check how the values fit together. Some columns depend on earlier ones: the piece
 * sequence is checked against the drop count, and the default next level comes from the level
 * number. Text is passed around as views into the caller's row until a value is stored.
 */
#include "levels/defs/level_row_parser.h"

#include <array>
#include <charconv>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace kalvorin {
namespace {

// The rows are written with the typographic dashes of the notation; an ASCII hyphen is refused
// so that a mistyped row shows up at once instead of reading as something else.
constexpr std::string_view kEnDash = "\u2013";
constexpr std::string_view kEmDash = "\u2014";

// The order is that of the columns in a row: parse uses the same index for at() and for the
// column's text, so both must change together.
constexpr std::array<std::string_view, 11> kColumns = {
    "levelNumber",   "dropsRequired",    "firstPiece",   "pieceSequence",
    "scoreConstant", "starThresholds",   "freezeIndex",  "cameraDrift",
    "sweepSpeeds",   "plankSpawnOffset", "other fields",
};

// Strips spaces and tabs only. The result is a view into the same text, and is empty when nothing
// else is left.
std::string_view trim(std::string_view text) {
    const auto first = text.find_first_not_of(" \t");
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(" \t");
    return text.substr(first, last - first + 1);
}

// Yields one part more than there are separators, each trimmed. Empty parts are kept, so "a;"
// gives "a" and "", and the empty part is then refused by whichever reader gets it.
std::vector<std::string_view> split(std::string_view text, std::string_view separator) {
    std::vector<std::string_view> parts;
    for (;;) {
        const auto at = text.find(separator);
        // Without a further separator, at is npos and substr takes all the remaining text.
        parts.push_back(trim(text.substr(0, at)));
        if (at == std::string_view::npos) return parts;
        text.remove_prefix(at + separator.size());
    }
}

bool isEmptyMark(std::string_view text) {
    return trim(text) == kEmDash;
}

// Reads a single row. column_ follows the column being read, so the readers can report errors
// without being told where they are.
class RowParser {
  public:
    explicit RowParser(std::string_view row) : row_(row) {}

    LevelDefinition parse() {
        // A '|' at the start or end of the row makes an extra empty column, so such a row fails
        // the count check.
        const auto columns = split(row_, "|");
        if (columns.size() != kColumns.size()) {
            fail("expected " + std::to_string(kColumns.size()) + " columns separated by '|', got " +
                 std::to_string(columns.size()));
        }
        LevelDefinition def;
        at(0);
        def.levelNumber = integer(columns[0]);
        if (def.levelNumber < 1 || def.levelNumber > kLevelCount) {
            fail("a level number runs from 1 to " + std::to_string(kLevelCount));
        }
        at(1);
        def.dropsRequired = integer(columns[1]);
        if (def.dropsRequired < 1) fail("a level has at least one piece");
        at(2);
        def.firstPiece = kind(columns[2]);
        at(3);
        // Needs dropsRequired, which is why that column has to be read first.
        def.pieceSequence = pieceSequence(columns[3], def.dropsRequired);
        at(4);
        def.scoreConstant = integer(columns[4]);
        if (def.scoreConstant < 1) fail("the score constant is positive");
        at(5);
        def.starThresholds = starThresholds(columns[5]);
        at(6);
        def.freezeIndex = integer(columns[6]);
        if (def.freezeIndex < 1) fail("body places are counted from 1");
        at(7);
        def.cameraDrift = cameraDrift(columns[7]);
        at(8);
        def.sweepSpeeds = sweepSpeeds(columns[8]);
        at(9);
        def.plankSpawnOffset = integer(columns[9]);
        if (def.plankSpawnOffset < 1) fail("the plank offset is a positive length");
        at(10);
        // Needs levelNumber for the default next level.
        otherFields(columns[10], def);
        return def;
    }

  private:
    // Must run before a column is read, or an error in it would be reported under the previous
    // column's name.
    void at(std::size_t column) { column_ = kColumns[column]; }

    [[noreturn]] void fail(const std::string& problem) const {
        throw LevelRowError("level row \"" + std::string(row_) + "\": " + std::string(column_) +
                            ": " + problem);
    }

    [[noreturn]] void failGot(std::string_view expected, std::string_view got) const {
        fail("expected " + std::string(expected) + ", got '" + std::string(got) + "'");
    }

    // The whole text has to be used up: "12px" stops at 'p' and is refused, as are an empty text,
    // a leading '+' and a value too large for int. A minus sign does pass, so callers check the
    // lower bound themselves.
    int integer(std::string_view text) const {
        text = trim(text);
        int value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
            failGot("a whole number", text);
        }
        return value;
    }

    // Works like integer, with one more check: from_chars also reads "inf" and "nan", which the
    // finite test turns away.
    double number(std::string_view text) const {
        text = trim(text);
        double value = 0;
        const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (text.empty() || error != std::errc() || end != text.data() + text.size() ||
            !std::isfinite(value)) {
            failGot("a number", text);
        }
        return value;
    }

    double positiveNumber(std::string_view text) const {
        const double value = number(text);
        if (value <= 0) failGot("a number above 0", trim(text));
        return value;
    }

    // "a" or "a–b", both inclusive.
    std::pair<int, int> range(std::string_view text) const {
        // Tested first so that "2-4" gets a message about the dash, rather than one about a bad
        // whole number. It also keeps negative counts out.
        if (text.find('-') != std::string_view::npos)
            failGot("a range with an en dash 'a–b'", text);
        // A lone count gives one part, which is then both front and back: "5" becomes {5, 5} and
        // "2–4" becomes {2, 4}.
        const auto ends = split(text, kEnDash);
        if (ends.size() > 2) failGot("a count or a range 'a–b'", text);
        const int first = integer(ends.front());
        const int last = integer(ends.back());
        if (last < first) failGot("a range whose last count is not below its first", text);
        return {first, last};
    }

    // Cuts at the first separator only, so any later one stays in the second half. The expected
    // text is used for the error message alone.
    std::pair<std::string_view, std::string_view> splitOnce(std::string_view text,
                                                            std::string_view separator,
                                                            std::string_view expected) const {
        const auto at = text.find(separator);
        if (at == std::string_view::npos) failGot(expected, text);
        return {trim(text.substr(0, at)), trim(text.substr(at + separator.size()))};
    }

    PieceKind kind(std::string_view text) const {
        const auto found = pieceKindFromName(trim(text));
        if (!found) failGot("a piece kind", trim(text));
        return *found;
    }

    // Limited to letters, digits and underscores, so a stray separator or space inside a name is
    // caught here.
    std::string picture(std::string_view text) const {
        static constexpr std::string_view kNameChars =
            "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_";
        text = trim(text);
        const bool valid = !text.empty() && text.find_first_not_of(kNameChars) == text.npos;
        if (!valid) failGot("a picture name", text);
        return std::string(text);
    }

    // Expands the ranges into one kind per drop. With 5 drops required, a first entry for drop 1
    // and a second for "2–4" add 1 and 3 kinds, which makes the 4 that are needed after the first
    // piece.
    std::vector<PieceKind> pieceSequence(std::string_view text, int dropsRequired) const {
        std::vector<PieceKind> sequence;
        if (!isEmptyMark(text)) {
            for (const auto entry : split(text, ",")) {
                const auto [counts, kindName] = splitOnce(entry, ":", "'k: Kind' or 'a–b: Kind'");
                const auto [first, last] = range(counts);
                // The next drop is always the current size plus one, so this single test refuses
                // gaps, overlaps, repeats and a start other than 1.
                if (first != static_cast<int>(sequence.size()) + 1) {
                    fail("entries must run on from drop " + std::to_string(sequence.size() + 1) +
                         ", got '" + std::string(entry) + "'");
                }
                sequence.insert(sequence.end(), last - first + 1, kind(kindName));
            }
        }
        // An em dash leaves the sequence empty, which passes only for a level with a single drop.
        if (static_cast<int>(sequence.size()) != dropsRequired - 1) {
            fail("names " + std::to_string(sequence.size()) + " pieces after the first, but " +
                 std::to_string(dropsRequired) + " pieces need " +
                 std::to_string(dropsRequired - 1));
        }
        return sequence;
    }

    std::array<int, 3> starThresholds(std::string_view text) const {
        const auto parts = split(text, "/");
        if (parts.size() != 3) failGot("three thresholds 't1 / t2 / t3'", text);
        const std::array<int, 3> thresholds = {integer(parts[0]), integer(parts[1]),
                                               integer(parts[2])};
        // Equal neighbours are refused too. The rising order lets a star count stand for the first
        // stars, as giveStars assumes.
        if (!(thresholds[0] < thresholds[1] && thresholds[1] < thresholds[2])) {
            failGot("strictly rising thresholds", text);
        }
        return thresholds;
    }

    // Speeds are positive and ranges stay in rising order, though gaps between them are allowed.
    std::vector<DriftRange> cameraDrift(std::string_view text) const {
        std::vector<DriftRange> ranges;
        for (const auto part : split(text, ";")) {
            const auto [counts, speed] = splitOnce(part, ":", "'a–b: px'");
            const auto [first, last] = range(counts);
            // The drift never acts before the second drop, so a range there would be dead text.
            if (first < 2) failGot("a range from drop count 2 on", part);
            // Both ends are inclusive, so after "2–5" the next range may start at 6 but not at 5.
            if (!ranges.empty() && first <= ranges.back().last) {
                failGot("ranges in rising order without overlap", part);
            }
            ranges.push_back({first, last, positiveNumber(speed)});
        }
        return ranges;
    }

    std::vector<SweepTier> sweepSpeeds(std::string_view text) const {
        // Short form without a colon: "3" gives one tier from count 0 with 3 in both directions.
        if (text.find(':') == std::string_view::npos) {
            const double both = positiveNumber(text);
            return {{0, both, both}};
        }
        std::vector<SweepTier> tiers;
        for (const auto part : split(text, ";")) {
            const auto [count, speeds] = splitOnce(part, ":", "'count: left/right'");
            const auto [left, right] = splitOnce(speeds, "/", "'left/right'");
            const int firstCount = integer(count);
            // The first tier has to start at 0 so that every drop count falls into some tier; each
            // later start must exceed the one before.
            if (tiers.empty() ? firstCount != 0 : firstCount <= tiers.back().firstCount) {
                failGot("a first tier from count 0 and later tiers from larger counts", part);
            }
            // Both speeds are written as positive sizes; the leftward sign is not part of the row.
            tiers.push_back({firstCount, positiveNumber(left), positiveNumber(right)});
        }
        if (tiers.size() > 3) fail("a row has one to three sweep tiers");
        return tiers;
    }

    // All seven values are required, in the order of kLabels, so each can be picked by its index
    // below.
    Rotor rotor(std::string_view text) const {
        static constexpr std::array<std::string_view, 7> kLabels = {
            "offset", "hub", "length", "thickness", "bars", "speed", "picture"};
        const auto parts = split(text, ",");
        if (parts.size() != kLabels.size()) {
            failGot("'offset X, hub R, length L, thickness T, bars N, speed W, picture P'", text);
        }
        std::array<std::string_view, 7> values;
        for (std::size_t i = 0; i < kLabels.size(); ++i) {
            // The label ends at the first space: "hub 12" gives "hub" and "12".
            const auto [label, value] = splitOnce(parts[i], " ", "'label value'");
            if (label != kLabels[i]) {
                // Appended rather than "'" + std::string(...): GCC 12 takes that operator+ for
                // an overlapping copy (-Wrestrict) when optimising.
                std::string expected("'");
                expected.append(kLabels[i]).append(" ...'");
                failGot(expected, parts[i]);
            }
            values[i] = value;
        }
        // The offset is a place on the screen, not a size, so it may be any finite number.
        Rotor rotor;
        rotor.centreOffsetX = number(values[0]);
        rotor.hubRadius = positiveNumber(values[1]);
        rotor.barLength = positiveNumber(values[2]);
        rotor.barThickness = positiveNumber(values[3]);
        rotor.barCount = integer(values[4]);
        if (rotor.barCount < 1) failGot("at least one bar", values[4]);
        rotor.motorSpeed = positiveNumber(values[5]);
        rotor.picture = picture(values[6]);
        return rotor;
    }

    // Fields may come in any order. A field that is not named keeps the default from
    // LevelDefinition, or stays empty if it is optional.
    void otherFields(std::string_view text, LevelDefinition& def) const {
        std::set<std::string_view> seen;
        bool nextLevelGiven = false;
        if (!isEmptyMark(text)) {
            for (const auto part : split(text, ";")) {
                const auto [name, value] = splitOnce(part, ":", "'name: value'");
                // insert reports false for a name already seen, so a repeated field is an error
                // instead of silently replacing the first.
                if (!seen.insert(name).second) failGot("each field at most once", part);
                if (name == "instructionPages") {
                    const auto pages = split(value, ",");
                    if (pages.size() != 2) failGot("two pictures 'first, second'", value);
                    def.instructionPages = InstructionPages{picture(pages[0]), picture(pages[1])};
                } else if (name == "rotor") {
                    def.rotor = rotor(value);
                } else if (name == "finishOverlay") {
                    def.finishOverlay = FinishOverlay{picture(value)};
                } else if (name == "boxSmallSliderLimit") {
                    def.boxSmallSliderLimit = positiveNumber(value);
                } else if (name == "nextLevel") {
                    def.nextLevel = nextLevel(value);
                    nextLevelGiven = true;
                } else {
                    failGot(
                        "instructionPages, rotor, finishOverlay, boxSmallSliderLimit or "
                        "nextLevel",
                        name);
                }
            }
        }
        // Without a nextLevel field, level 3 leads to level 4. The last level has no successor to
        // fall back on, so its row must give one.
        if (!nextLevelGiven) {
            if (def.levelNumber == kLevelCount) fail("the last level must name its next level");
            def.nextLevel = def.levelNumber + 1;
        }
    }

    // The range check covers the bounds only, so a row may also lead back to an earlier level.
    NextLevel nextLevel(std::string_view text) const {
        if (text == "grid") return LevelGrid{};
        const int level = integer(text);
        if (level < 1 || level > kLevelCount) failGot("'grid' or a level number", text);
        return level;
    }

    // Both members are views: the row's text must outlive the parser, while column_ points into
    // the constant kColumns.
    std::string_view row_;
    std::string_view column_;
};

}  // namespace

// The definition returned owns its strings and vectors, so the row's text is no longer needed
// after the call.
LevelDefinition parseLevelRow(std::string_view row) {
    return RowParser(row).parse();
}

}  // namespace kalvorin
