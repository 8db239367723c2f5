/*
 * Pushes each screen under its name and reads its data back from a std::any. The cast matches the
 * exact type without converting, so a reader must ask for the very type its push function passes.
 */
#include "ui/screens.h"

#include <stdexcept>

namespace screens {

void pushHome(rt::ViewStack& views) {
    views.pushView(kHome);
}

void pushGrid(rt::ViewStack& views, rt::Transition t) {
    views.pushView(kGrid, {}, t);
}

void pushTrophies(rt::ViewStack& views) {
    views.pushView(kTrophies);
}

void pushFriends(rt::ViewStack& views, std::vector<std::string> friendIds) {
    views.pushView(kFriends, std::move(friendIds));
}

void pushLevel(rt::ViewStack& views, int level) {
    views.pushView(kLevel, level);
}

std::vector<std::string> friendIdsOf(const std::any& data) {
    if (const auto* ids = std::any_cast<std::vector<std::string>>(&data)) return *ids;
    return {};
}

// Checks the type alone; the level's range is left to the caller.
int levelOf(const std::any& data) {
    if (const int* n = std::any_cast<int>(&data)) return *n;
    throw std::invalid_argument("LevelView is opened with the level number as its data");
}

}  // namespace screens
