#pragma once

#include <string>
#include <string_view>

// The keys under which the game keeps its progress. Keys are spelt out in full here only; a
// level's keys end in its number in decimal ("Lvl7"). Screens do not read these keys themselves:
// the progress calls beside this file do, each reading a value the one way the game reads it.
namespace progress {

inline constexpr std::string_view kSound = "sound";    // "an" or "aus"
inline constexpr std::string_view kActive = "active";  // "yes"
inline constexpr std::string_view kSoundOn = "an";
inline constexpr std::string_view kSoundOff = "aus";
inline constexpr std::string_view kWinner = "winner";
inline constexpr std::string_view kLoser = "loser";
inline constexpr std::string_view kSlowest = "slowest";
inline constexpr std::string_view kFastest = "fastest";
inline constexpr std::string_view kToucher = "toucher";

std::string lvl(int level);              // "Lvl" + N: 1 once won
std::string bestTimeKey(int level);      // "Pointslvl" + N: best time in seconds
std::string punkteFuerLevel(int level);  // "punkteFuerLevel" + N: best points
std::string starsKey(int level);         // "punktelvl" + N: stars, 1 to 3

// A level's four keys, built once for the run: the grid reads all forty levels at a time.
struct LevelKeys {
    std::string lvl, bestTime, punkteFuerLevel, stars;
};
// Level 1 to kLevelCount.
const LevelKeys& keysOf(int level);

}  // namespace progress
