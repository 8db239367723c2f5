#include "levels/defs/level_rows.h"

namespace kalvorin::level_rows {
namespace {

// Five to fifteen pieces; the first plank (14, 17) and the first drift that acts while the
// level's own pieces still come, in up to three stages.
constexpr std::string_view kRows[] = {
    "11 | 5 | Box | 1–4: Box | 6800 | 150 / 330 / 400 | 3 | 3–14: 1.8; 15–20: 0.9 | 6 | 330 | —",
    "12 | 10 | Box | 1–9: Box | 11600 | 150 / 330 / 400 | 3 | 3–9: 2; 10: 1.1 | 6 | 330 | —",
    "13 | 15 | Box | 1–14: Box | 16000 | 150 / 330 / 400 | 3 | 3–14: 2.2; 15–20: 1.3 | 6 | 330 | —",
    "14 | 15 | BoxLongBreit | 1–4: Box, 5: BoxLong, 6: Box, 7: BoxLong, 8–14: Box | 15600 | "
    "150 / 330 / 400 | 3 | 2: 0.8; 3–9: 1.9; 10–19: 2.5 | 6 | 330 | —",
    "15 | 15 | BoxLong | 1–4: Box, 5: BoxLong, 6–7: BoxSmall, 8–14: Box | 17600 | "
    "150 / 330 / 400 | 3 | 2: 0.7; 3–9: 1.7; 10–19: 1.9 | 6 | 330 | —",
    "16 | 15 | BoxSmall | 1: BoxSmall, 2: Box, 3–4: BoxSmall, 5: BoxLong, 6–14: Box | 17200 | "
    "150 / 330 / 400 | 3 | 5–6: 1; 7–9: 1.9; 10–19: 2 | 6 | 330 | —",
    // Two adjoining ranges at one speed, kept as designed: the view drifts evenly from 5 to 9.
    "17 | 15 | BoxLongBreit | 1: BoxSmall, 2: Box, 3–4: BoxSmall, 5: BoxLong, 6–9: Box, "
    "10: BoxSmall, 11: BoxLong, 12–14: Box | 16000 | 150 / 330 / 400 | 3 | "
    "5–6: 1.4; 7–9: 1.4; 10–19: 1.6 | 6 | 330 | —",
    "18 | 15 | Box | 1: BoxLong, 2–5: BoxSmall, 6: BoxLong, 7–10: BoxSmall, 11: BoxLong, "
    "12–14: Box | 16800 | 150 / 330 / 400 | 3 | 5–9: 1; 10–14: 1.2; 15–19: 1.8 | 6 | 330 | —",
};

}  // namespace

std::span<const std::string_view> levels11To18() {
    return kRows;
}

}  // namespace kalvorin::level_rows
