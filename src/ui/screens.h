#pragma once
// The game's screens and the one way to open each: a call per screen that takes the data that
// screen reads, so that no screen is asked for by a name that does not exist or with data it
// does not understand. The shell registers every screen under the name given here; the headless
// runner's "show" still opens a screen by this name, without data.

#include <any>
#include <string>
#include <vector>

#include "runtime/view_stack.h"

namespace screens {

inline constexpr const char* kHome = "KalvorHomeView";
inline constexpr const char* kGrid = "chooseLevel";
inline constexpr const char* kTrophies = "trophies";
inline constexpr const char* kFriends = "fbHighscore";
inline constexpr const char* kLevel = "LevelView";
inline constexpr const char* kAll[] = {kHome, kGrid, kTrophies, kFriends, kLevel};

void pushHome(rt::ViewStack& views);
void pushGrid(rt::ViewStack& views, rt::Transition t = rt::Transition::Default);
void pushTrophies(rt::ViewStack& views);
// The friends' screen for the friends' ids that the social network answered.
void pushFriends(rt::ViewStack& views, std::vector<std::string> friendIds);
// Level 1 to kLevelCount.
void pushLevel(rt::ViewStack& views, int level);

// What a screen was pushed with, read back by that screen. The friends' screen opened without
// ids has none; a level opened without its number cannot be played and throws.
std::vector<std::string> friendIdsOf(const std::any& data);
int levelOf(const std::any& data);

}  // namespace screens
