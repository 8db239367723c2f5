#include "levels/defs/level_rows.h"

namespace kalvorin::level_rows {
namespace {

// The two opening levels: a single box, then two. Their drift only starts at count 6, so it acts
// only for extra taps during the win countdown.
constexpr std::string_view kRows[] = {
    "1 | 1 | Box | — | 2500 | 200 / 400 / 500 | 3 | 6–14: 0.7; 15–20: 0.9 | 6 | 330 | "
    "instructionPages: lvl1Instruction1, lvl1Instruction2",
    "2 | 2 | Box | 1: Box | 2800 | 200 / 330 / 400 | 2 | 6–14: 0.7; 15–20: 0.9 | 6 | 330 | —",
};

}  // namespace

std::span<const std::string_view> levels01To02() {
    return kRows;
}

}  // namespace kalvorin::level_rows
