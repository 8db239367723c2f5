#include "levels/defs/level_rows.h"

namespace kalvorin::level_rows {
namespace {

// Three to six pieces; the first long box, triangle, small box and disc. Level 10 adds the bar
// that a motor turns right of the tower.
constexpr std::string_view kRows[] = {
    "3 | 3 | BoxLong | 1–2: Box | 4400 | 150 / 330 / 400 | 3 | 6–14: 0.7; 15–20: 0.9 | 6 | 330 | —",
    "4 | 3 | Box | 1: Box, 2: Triangle | 3600 | 150 / 330 / 400 | 3 | 6–14: 0.7; 15–20: 0.9 | 6 | "
    "330 | —",
    "5 | 4 | Box | 1: Box, 2–3: BoxSmall | 4800 | 150 / 330 / 400 | 3 | 6–14: 0.7; 15–20: 0.9 | 6 "
    "| "
    "330 | —",
    "6 | 3 | BoxSmall | 1: BoxSmall, 2: Box | 3600 | 150 / 330 / 400 | 3 | 6–14: 0.7; 15–20: 0.9 | "
    "6 | 330 | —",
    "7 | 6 | BoxLong | 1–3: Box, 4–5: SmallCircle | 7200 | 150 / 330 / 400 | 3 | "
    "9–14: 0.7; 15–20: 0.9 | 6 | 330 | —",
    "8 | 6 | BoxLong | 1–2: Box, 3–4: SmallCircle, 5: BoxLong | 7600 | 150 / 330 / 400 | 3 | "
    "8–14: 0.7; 15–20: 0.9 | 6 | 330 | —",
    "9 | 6 | Box | 1: BoxLong, 2–3: BoxSmall, 4–5: SmallCircle | 6000 | 150 / 330 / 400 | 3 | "
    "9–14: 0.7; 15–20: 0.9 | 6 | 330 | —",
    "10 | 6 | BoxLong | 1: Box, 2–3: Triangle, 4–5: SmallCircle | 8000 | 150 / 330 / 400 | 3 | "
    "9–14: 0.7; 15–20: 0.9 | 6 | 330 | "
    "rotor: offset 180, hub 20, length 180, thickness 20, bars 1, speed 1.5, picture drehCircleMC",
};

}  // namespace

std::span<const std::string_view> levels03To10() {
    return kRows;
}

}  // namespace kalvorin::level_rows
