#pragma once
// What a level's end writes: a win with its time, points and stars, or a loss.

#include <string>

namespace rt {
class Store;
}

namespace progress {

struct Win {
    int level = 0;       // 1 to kLevelCount
    double seconds = 0;  // the stopwatch at the win
    int points = 0;
    int stars = 0;  // earned with these points, 0 to 3
};

struct WinRecord {
    bool record = false;       // the time beat the stored best (or there was none)
    std::string bestTimeText;  // the best time before this win, as it was stored
};

// Writes the win in one transaction: the level won, the win counters, the best points and time
// when it is a record, and the stars (the larger of stored and earned). A best time that does not
// parse is never beaten, and an equal time is no record. A stored best that is not set or is no
// number counts as 0 for the points: writing it back as not-a-number would lose it for good.
WinRecord recordWin(rt::Store& store, const Win& win);

// The loss counter plus one.
void recordLoss(rt::Store& store);

}  // namespace progress
