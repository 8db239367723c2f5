#include "levels/defs/level_rows.h"

namespace kalvorin::level_rows {
namespace {

// The last six levels: three sweep tiers everywhere, with the two directions at different speeds
// in 36 to 39; the L pieces from 38 on; BoxSmall sliders of 96 m in 39; and level 40, which hangs
// its planks 410 px out, ends with the finish picture and leads back to the grid.
constexpr std::string_view kRows[] = {
    "35 | 19 | BoxLongBreit | 1–4: BoxSmall, 5–8: Box, 9–10: BoxSmall, 11: BoxLongBreit, "
    "12–13: Box, 14–16: SmallCircle, 17–18: Triangle | 26000 | 150 / 330 / 400 | 3 | "
    "5–9: 0.5; 10–29: 0.5 | 0: 1/1; 10: 6/6; 15: 9/9 | 330 | —",
    // Tier 1 really is 12 leftward and 1 rightward: the piece creeps right and runs back fast.
    "36 | 22 | BoxSmall | 1: BoxSmall, 2: Box, 3–4: BoxSmall, 5: Box, 6–7: BoxSmall, 8: Box, "
    "9–10: BoxSmall, 11: BoxLongBreit, 12–13: BoxSmall, 14–16: SmallCircle, 17: BoxLongBreit, "
    "18–19: Triangle, 20: TriangleGespiegelt, 21: Triangle | 34000 | 150 / 330 / 400 | 3 | "
    "4–9: 0.4; 10–29: 0.7 | 0: 12/1; 10: 2/2; 15: 3/3 | 330 | —",
    "37 | 22 | Box | 1–2: BoxSmall, 3: BoxLongBreit, 4: BoxSmall, 5: Box, 6–7: SmallCircle, "
    "8: Box, 9–10: BoxSmall, 11: BoxLongBreit, 12–13: Triangle, 14: TriangleGespiegelt, "
    "15: BoxLongBreit, 16–17: Triangle, 18: TriangleGespiegelt, 19: Triangle, "
    "20: TriangleGespiegelt, 21: Triangle | 35600 | 150 / 330 / 400 | 3 | 4–9: 0.5; 10–29: 0.5 | "
    "0: 1/12; 10: 2/12; 15: 13/3 | 330 | —",
    "38 | 22 | HufRechts | 1–2: BoxSmall, 3: BoxLongBreit, 4–5: Triangle, 6–10: SmallCircle, "
    "11: BoxLongBreit, 12–13: Triangle, 14: TriangleGespiegelt, 15: BoxLongBreit, "
    "16–21: BoxSmall | 37600 | 150 / 330 / 400 | 3 | 4–9: 0.1; 10–29: 0.3 | "
    "0: 1/12; 10: 2/12; 15: 13/3 | 330 | —",
    "39 | 22 | HufRechts | 1: BoxSmall, 2: SmallCircle, 3: HufLinks, 4: BoxSmall, 5: SmallCircle, "
    "6: HufRechts, 7: BoxSmall, 8: SmallCircle, 9: HufLinks, 10–11: BoxSmall, 12: BoxLongBreit, "
    "13–14: Triangle, 15: TriangleGespiegelt, 16–21: Box | 32800 | 150 / 330 / 400 | 3 | "
    "4–11: 0.2; 12–15: 1.2; 16–29: 1.5 | 0: 3/12; 10: 3/12; 15: 13/3 | 330 | "
    "boxSmallSliderLimit: 96",
    "40 | 41 | BoxLong | 1: HufRechts, 2: SmallCircle, 3: HufLinks, 4: SmallCircle, "
    "5–6: HufRechts, 7: HufLinks, 8: SmallCircle, 9: BoxLongBreit, 10–12: Triangle, "
    "13–14: BoxLongBreit, 15: Box, 16–19: BoxSmall, 20–24: Box, 25: BoxLongBreit, 26–28: Box, "
    "29–30: BoxLongBreit, 31: Box, 32: Triangle, 33–37: SmallCircle, 38: BoxLong, "
    "39–40: BoxSmall | 40000 | 150 / 330 / 400 | 3 | "
    "4–5: 0.7; 6–12: 1; 13–15: 1.1; 16–19: 0.2; 20–30: 1.4; 31–40: 0.3 | "
    "0: 6/6; 10: 7/7; 15: 8/8 | 410 | finishOverlay: finishImg; nextLevel: grid",
};

}  // namespace

std::span<const std::string_view> levels35To40() {
    return kRows;
}

}  // namespace kalvorin::level_rows
