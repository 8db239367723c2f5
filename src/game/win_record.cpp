#include "game/win_record.h"

#include <cmath>

#include "game/counters.h"
#include "game/progress_keys.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace progress {

namespace {

constexpr double kSlowWin = 100;  // seconds: more counts "slowest"
constexpr double kFastWin = 15;   // seconds: less counts "fastest"

// A stored value as it is written: a number in plain decimal, a text unchanged.
std::string storedForm(const rt::StoredValue& v) {
    if (v.isNumber()) return rt::numberText(v.number());
    if (v.isText()) return v.text();
    return {};
}

void keepBestPoints(rt::Store& store, const std::string& key, int points) {
    const rt::StoredValue stored = store.get(key);
    double best = rt::isSet(stored) ? rt::parseInteger(stored) : 0;
    if (std::isnan(best)) best = 0;
    store.set(key, points > best ? double(points) : best);
}

void keepMostStars(rt::Store& store, const std::string& key, int stars) {
    // Read again for each star: the stored stars end as the larger of stored and earned.
    for (int k = 1; k <= stars; ++k) {
        const rt::StoredValue stored = store.get(key);
        if (!rt::isSet(stored) || rt::lessThan(stored, k + 1)) store.set(key, k);
    }
}

}  // namespace

WinRecord recordWin(rt::Store& store, const Win& win) {
    const LevelKeys& keys = keysOf(win.level);
    // The win's writes reach the file together or not at all: a kill between them would leave
    // the level won without its time, points or stars, and the next tile locked.
    const rt::Store::Batch oneWin(store);

    store.set(keys.lvl, 1);
    countUp(store, kWinner);
    if (win.seconds > kSlowWin) countUp(store, kSlowest);
    if (win.seconds < kFastWin) countUp(store, kFastest);

    const rt::StoredValue bestTime = store.get(keys.bestTime);
    WinRecord result;
    result.record = bestTime.isNone() || rt::parseInteger(bestTime) > win.seconds;
    result.bestTimeText = storedForm(bestTime);
    if (result.record) keepBestPoints(store, keys.punkteFuerLevel, win.points);
    keepMostStars(store, keys.stars, win.stars);
    if (result.record) store.set(keys.bestTime, win.seconds);
    return result;
}

void recordLoss(rt::Store& store) {
    countUp(store, kLoser);
}

}  // namespace progress
