/*
 * Answers questions about a level row: the slider and drift speeds in force at a drop count, and
 * the points and stars a win earns. No state is kept between calls; each result follows from the
 * arguments alone. The upper bounds on a score go through pointsFor itself, so they follow any
 * change to its formula.
 */
#include "levels/defs/level_rules.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <stdexcept>
#include <string>

namespace kalvorin {

const SweepTier& sweepTierAt(const LevelDefinition& def, int dropCount) {
    const auto& tiers = def.sweepSpeeds;
    // Searching from the back relies on tiers in rising order. With "0: 12/12; 16: 6/6", count 15
    // passes over the second tier and gets the first, while 16 gets the second.
    for (auto tier = tiers.rbegin(); tier != tiers.rend(); ++tier) {
        if (tier->firstCount <= dropCount) return *tier;
    }
    throw std::invalid_argument("level " + std::to_string(def.levelNumber) +
                                " has no sweep tier for drop count " + std::to_string(dropCount));
}

double driftSpeedAt(const LevelDefinition& def, int dropCount) {
    for (const DriftRange& range : def.cameraDrift) {
        if (range.first <= dropCount && dropCount <= range.last) return range.pixelsPerFrame;
    }
    return 0;
}

int pointsFor(int scoreConstant, int seconds, double random) {
    // round(K / t) with halves up is floor((2K + t) / 2t); whole numbers keep x.5 exact.
    const std::int64_t t = std::max(seconds, 1);
    // Widened before doubling, so a large constant cannot overflow int. For K = 2500 and t = 8 the
    // quotient is 5008 / 16 = 313, which is 312.5 rounded up.
    const std::int64_t twiceK = 2 * static_cast<std::int64_t>(scoreConstant);
    const std::int64_t numerator = twiceK + t;
    const std::int64_t denominator = 2 * t;
    std::int64_t timePart = numerator / denominator;
    if (numerator % denominator != 0 && numerator < 0) --timePart;  // floor, not truncation

    // NaN is tested first because clamp would let it through, and casting it to an integer is
    // undefined.
    const double r = std::isnan(random) ? 0.0 : std::clamp(random, 0.0, 1.0);
    const auto randomPart = static_cast<std::int64_t>(std::floor(10 * r + 0.5));

    return static_cast<int>(timePart + randomPart);
}

int mostPointsOfWin(const LevelDefinition& def) {
    return pointsFor(def.scoreConstant, kFewestSecondsOfAWin, 1.0);
}

std::int64_t mostTotalPoints(std::span<const LevelDefinition> rows) {
    std::int64_t total = 0;
    for (const LevelDefinition& def : rows) total += mostPointsOfWin(def);
    return total;
}

int starsFor(const LevelDefinition& def, int points) {
    return static_cast<int>(std::count_if(def.starThresholds.begin(), def.starThresholds.end(),
                                          [points](int threshold) { return points > threshold; }));
}

}  // namespace kalvorin
