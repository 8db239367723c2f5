/*
 * Holds the texts of levels 19 to 26 and hands them out as one span for the table to parse.
 * Adjacent string literals join into a single row, and the comma after a closing quote ends it.
 * The piece sequence leaves out the first piece, so its entries must add up to one less than the
 * drops required: in level 19 they give 2 + 3 + 1 + 3 + 1 + 4 = 14 for 15 drops. Changing either
 * column means changing the other.
 */
#include "levels/defs/level_rows.h"

namespace kalvorin::level_rows {
namespace {

// Fifteen and nineteen pieces, many of them discs; level 25 hangs its planks 380 px out.
constexpr std::string_view kRows[] = {
    "19 | 15 | BoxLongBreit | 1–2: BoxSmall, 3–5: SmallCircle, 6: BoxLong, 7–9: BoxSmall, "
    "10: BoxLong, 11–14: Box | 17200 | 150 / 330 / 400 | 3 | 8–9: 1; 10–14: 1.2; 15–19: 1.8 | 6 | "
    "330 | —",
    "20 | 15 | BoxLongBreit | 1–2: BoxSmall, 3–5: SmallCircle, 6: BoxLong, 7–8: BoxSmall, "
    "9–10: SmallCircle, 11: BoxLong, 12–14: Box | 16000 | 150 / 330 / 400 | 3 | "
    "8–9: 1; 10–14: 1.2; 15–19: 1.8 | 6 | 330 | —",
    "21 | 15 | BoxLongBreit | 1–2: BoxSmall, 3–5: SmallCircle, 6: BoxLongBreit, 7–8: Box, "
    "9–13: SmallCircle, 14: BoxLong | 13200 | 150 / 330 / 400 | 3 | 11–14: 1; 15–19: 1.8 | 6 | "
    "330 | —",
    "22 | 15 | BoxLongBreit | 1–2: Triangle, 3–5: SmallCircle, 6: BoxLongBreit, 7–8: Box, "
    "9–13: SmallCircle, 14: BoxLong | 14400 | 150 / 330 / 400 | 3 | 10–14: 1; 15–19: 1.8 | 6 | "
    "330 | —",
    "23 | 15 | BoxLongBreit | 1–3: Triangle, 4–5: SmallCircle, 6: BoxLongBreit, 7: BoxLong, "
    "8: Box, 9–10: SmallCircle, 11: Box, 12–13: SmallCircle, 14: BoxLong | 17200 | "
    "150 / 330 / 400 | 3 | 6–14: 0.6; 15–19: 0.3 | 6 | 330 | —",
    "24 | 15 | Box | 1: Box, 2: BoxLongBreit, 3: BoxLong, 4: Triangle, 5–6: SmallCircle, "
    "7: BoxLong, 8: Box, 9–10: SmallCircle, 11–13: Box, 14: BoxLong | 20000 | 150 / 330 / 400 | "
    "3 | 3–6: 1.1; 7–19: 0.9 | 6 | 330 | —",
    "25 | 19 | Box | 1–2: BoxLongBreit, 3–4: Box, 5–13: SmallCircle, 14: BoxLong, 15–18: Box | "
    "17600 | 150 / 330 / 400 | 3 | 3–8: 0.9; 9–19: 0.6 | 6 | 380 | —",
    // Two ranges at one speed: an even drift from count 3 to 19.
    "26 | 19 | BoxLongBreit | 1–4: BoxSmall, 5: Box, 6: SmallCircle, 7: BoxLongBreit, "
    "8–9: Triangle, 10–16: SmallCircle, 17: BoxLongBreit, 18: Box | 14800 | 150 / 330 / 400 | 3 | "
    "3–8: 0.2; 9–19: 0.2 | 6 | 330 | —",
};

}  // namespace

// The span views a constant array that lives as long as the program, so callers may keep it. Its
// length follows the array, so no count needs updating when rows change.
std::span<const std::string_view> levels19To26() {
    return kRows;
}

}  // namespace kalvorin::level_rows
