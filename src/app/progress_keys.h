#pragma once

#include <string>
#include <string_view>

#include "runtime/store/store.h"

// The keys under which the game keeps its progress, and the two small algorithms on them that
// several screens share (the sound switch and counting up). Keys are spelt out in full here
// only; a level's keys end in its number in decimal ("Lvl7").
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
std::string pointslvl(int level);        // "Pointslvl" + N: best time in seconds
std::string punkteFuerLevel(int level);  // "punkteFuerLevel" + N: best points
std::string punktelvl(int level);        // "punktelvl" + N: stars, 1 to 3

// Whether music and sounds may play: "sound" equals "an".
bool soundOn(const rt::Store& store);

enum class SoundSwitch { TurnedOn, TurnedOff, Unchanged };

// The settings callout's sound icon: "aus" becomes "an" (the view then restarts its music),
// "an" becomes "aus" (the view stops its music); with no value nothing changes.
SoundSwitch switchSound(rt::Store& store);

// Counter plus 1: the key read as a counter (no value is 0), plus one, written back.
void countUp(rt::Store& store, std::string_view key);

}  // namespace progress
