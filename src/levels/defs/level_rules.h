#pragma once

#include <cstdint>
#include <span>

#include "levels/defs/level_definition.h"

namespace kalvorin {

// The sweep tier in force at that drop count: the last tier whose first count is not above it.
// Drop counts start at 0, where every row has its first tier; a negative count is a programming
// error and throws std::invalid_argument.
const SweepTier& sweepTierAt(const LevelDefinition& def, int dropCount);

// Pixels per frame by which the view sinks at that drop count: the speed of the range that holds
// the count (both ends inclusive), 0 outside every range. Whether the drift may act at all (from
// the second drop on, play area not shrunk) is the level model's to decide.
double driftSpeedAt(const LevelDefinition& def, int dropCount);

// The stopwatch counts a level's run in whole seconds, one a tick. A win comes when the countdown
// started by the drop that completes the tower runs out, with the stopwatch still counting.
inline constexpr double kStopwatchTickMs = 1000;
inline constexpr double kWinCountdownMs = 2000;
// The least time a win can show: the countdown alone spans this many ticks, and it starts only
// after the stopwatch has (the completing drop is a tap on a level already shown). The score
// server's cap rests on it: K / seconds is largest here.
inline constexpr int kFewestSecondsOfAWin = static_cast<int>(kWinCountdownMs / kStopwatchTickMs);

// The points of a win: round(K / seconds) + round(10 * random), halves rounding up, random being
// a draw from [0, 1). A stopwatch below 1 s counts as 1 s: K / t falls as t grows, so 1 s gives
// a finite score instead of a division by zero (a win takes at least kFewestSecondsOfAWin, so
// the case only arises by mistake). A random value outside [0, 1] is clamped into
// it and one that is not a number counts as 0, which keeps the random part within 0 to 10.
int pointsFor(int scoreConstant, int seconds, double random);

// The most points one win of the level can give: the fewest seconds a win can show and the top
// random part.
int mostPointsOfWin(const LevelDefinition& def);

// The largest total a player can hold, the total being the sum of each level's best points: the
// sum over the rows of the most points a win can give.
std::int64_t mostTotalPoints(std::span<const LevelDefinition> rows);

// The stars, 0 to 3, that these points earn: one for each threshold they lie strictly above.
int starsFor(const LevelDefinition& def, int points);

}  // namespace kalvorin
