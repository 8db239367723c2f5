#include "game/total_points.h"

#include <cmath>

#include "game/level_count.h"
#include "game/progress_keys.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace totals {

void fillMissingLevelPoints(rt::Store& store) {
    const rt::Store::Batch together(store);
    for (int n = 1; n <= kalvorin::kLevelCount; ++n) {
        const std::string& key = progress::keysOf(n).punkteFuerLevel;
        if (!rt::isSet(store.get(key))) store.set(key, 0.0);
    }
}

double sumLevelPoints(const rt::Store& store) {
    double sum = 0;
    for (int n = 1; n <= kalvorin::kLevelCount; ++n) {
        const double points = rt::parseInteger(store.get(progress::keysOf(n).punkteFuerLevel));
        // Not a number here can only come from a text that the game did not write; counting it
        // as nothing keeps the total a number and the other levels' points in it.
        if (std::isfinite(points)) sum += points;
    }
    return sum;
}

double totalPoints(rt::Store& store) {
    fillMissingLevelPoints(store);
    return sumLevelPoints(store);
}

std::string totalPointsText(rt::Store& store) {
    return rt::numberText(totalPoints(store));
}

}  // namespace totals
