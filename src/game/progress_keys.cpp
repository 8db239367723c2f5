/*
 * Builds each level's store keys by appending its decimal number to fixed prefixes, and caches
 * them in a table on first use.
 */
#include "game/progress_keys.h"

#include <array>

#include "game/level_count.h"

namespace progress {

std::string lvl(int level) {
    return "Lvl" + std::to_string(level);
}
std::string bestTimeKey(int level) {
    return "Pointslvl" + std::to_string(level);
}
std::string punkteFuerLevel(int level) {
    return "punkteFuerLevel" + std::to_string(level);
}
std::string starsKey(int level) {
    return "punktelvl" + std::to_string(level);
}

const LevelKeys& keysOf(int level) {
    static const std::array<LevelKeys, kalvorin::kLevelCount> keys = [] {
        std::array<LevelKeys, kalvorin::kLevelCount> k;
        for (int n = 1; n <= kalvorin::kLevelCount; ++n)
            k[n - 1] = {lvl(n), bestTimeKey(n), punkteFuerLevel(n), starsKey(n)};
        return k;
    }();
    // Level 7 reads index 6; level 0 or one past the last throws std::out_of_range instead of
    // reading outside the table.
    return keys.at(level - 1);
}

}  // namespace progress
