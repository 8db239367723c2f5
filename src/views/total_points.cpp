#include "views/total_points.h"

#include <array>
#include <cmath>

#include "app/progress_keys.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace totals {

namespace {
constexpr int kLevels = 40;

const std::array<std::string, kLevels>& pointsKeys() {
    static const std::array<std::string, kLevels> keys = [] {
        std::array<std::string, kLevels> k;
        for (int n = 1; n <= kLevels; ++n) k[n - 1] = progress::punkteFuerLevel(n);
        return k;
    }();
    return keys;
}
}  // namespace

void fillMissingLevelPoints(rt::Store& store) {
    const rt::Store::Batch together(store);
    for (const std::string& key : pointsKeys())
        if (!rt::isSet(store.get(key))) store.set(key, 0.0);
}

double sumLevelPoints(const rt::Store& store) {
    double sum = 0;
    for (const std::string& key : pointsKeys()) {
        const double points = rt::parseInteger(store.get(key));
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
