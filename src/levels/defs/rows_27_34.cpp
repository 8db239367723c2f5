/*
 * Supplies the row texts of levels 27 to 34, which the table parses together with the other sets.
 * Drift ranges and sweep tiers are both looked up by drop count, but they behave differently at
 * the edges. A tier lasts until the next one starts: in level 33, count 9 still gives 1/1, 10
 * gives 2/2, and 15 and above give 3/3. A drift range ends at its last count, and outside the
 * ranges the speed is 0: level 34 has none at 12 and 0.3 from 13 to 34.
 */
#include "levels/defs/level_rows.h"

namespace kalvorin::level_rows {
namespace {

// Long levels that all open with a plank; planks 380 px out in 27, 30 and 32; from 31 on the
// slider's speed changes with the drop count (fast then plain in 31 and 32, slow then faster in
// 33 and 34).
constexpr std::string_view kRows[] = {
    "27 | 25 | BoxLongBreit | 1–2: Triangle, 3: BoxLongBreit, 4–5: BoxSmall, 6–8: SmallCircle, "
    "9: BoxLongBreit, 10–12: Triangle, 13–15: SmallCircle, 16: BoxLongBreit, 17–18: Box, "
    "19–20: SmallCircle, 21: BoxLongBreit, 22–24: BoxSmall | 24000 | 150 / 330 / 400 | 3 | "
    "3–8: 0.5; 9–19: 0.5 | 6 | 380 | —",
    "28 | 9 | BoxLongBreit | 1–3: Triangle, 4–5: TriangleGespiegelt, 6–7: Triangle, "
    "8: TriangleGespiegelt | 7600 | 150 / 330 / 400 | 3 | 10–14: 0.5; 15–19: 0.5 | 6 | 330 | —",
    "29 | 22 | BoxLongBreit | 1–3: Triangle, 4–5: TriangleGespiegelt, 6: BoxLongBreit, "
    "7–8: TriangleGespiegelt, 9–11: BoxSmall, 12–13: SmallCircle, 14: BoxLong, 15–17: BoxSmall, "
    "18–20: Box, 21: Triangle | 22800 | 150 / 330 / 400 | 3 | 6–14: 0.5; 15–20: 0.7 | 6 | 330 | —",
    "30 | 19 | BoxLongBreit | 1–3: Triangle, 4: BoxLongBreit, 5–7: BoxSmall, 8–9: SmallCircle, "
    "10–18: BoxSmall | 18800 | 150 / 330 / 400 | 3 | 6–14: 0.5; 15–20: 0.4 | 6 | 380 | —",
    "31 | 22 | BoxLongBreit | 1–3: Box, 4: BoxLongBreit, 5–6: BoxSmall, 7–11: Box, "
    "12: BoxLongBreit, 13–14: BoxSmall, 15–16: Box, 17–21: SmallCircle | 23200 | "
    "150 / 330 / 400 | 3 | 6–14: 1.7; 15–20: 0.5 | 0: 12/12; 16: 6/6 | 330 | —",
    "32 | 22 | BoxLongBreit | 1–2: Triangle, 3: TriangleGespiegelt, 4: BoxLongBreit, "
    "5–9: BoxSmall, 10–11: Box, 12: BoxLongBreit, 13–16: BoxSmall, 17: SmallCircle, "
    "18: BoxSmall, 19: SmallCircle, 20: BoxSmall, 21: SmallCircle | 23200 | 150 / 330 / 400 | 3 | "
    "6–14: 0.3; 15–20: 0.9 | 0: 12/12; 4: 6/6 | 380 | —",
    "33 | 19 | BoxLongBreit | 1–9: BoxSmall, 10–11: Box, 12–14: SmallCircle, 15: BoxLong, "
    "16–17: Triangle, 18: TriangleGespiegelt | 25600 | 150 / 330 / 400 | 3 | 13–19: 0.5; 20: 1 | "
    "0: 1/1; 10: 2/2; 15: 3/3 | 330 | —",
    "34 | 32 | BoxLongBreit | 1–31: BoxSmall | 37200 | 150 / 330 / 400 | 3 | "
    "13–34: 0.3; 35–39: 0.7 | 0: 1/1; 10: 2/2; 15: 3/3 | 330 | —",
};

}  // namespace

// The order of rows within the set does not matter, since the table files each by the number in
// its first column; that number must not appear in another set.
std::span<const std::string_view> levels27To34() {
    return kRows;
}

}  // namespace kalvorin::level_rows
