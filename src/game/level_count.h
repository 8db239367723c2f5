#pragma once
// How many levels the game has: the level table holds one row for each, the progress keeps one
// record for each, and the grid shows one tile for each.

namespace kalvorin {

// Levels are numbered 1 to kLevelCount.
inline constexpr int kLevelCount = 40;

}  // namespace kalvorin
