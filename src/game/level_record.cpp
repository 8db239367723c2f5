/*
 * Reads one level's win and stars from the store, and derives from all the wins how far the grid
 * is open.
 */
#include "game/level_record.h"

#include <algorithm>

#include "game/level_count.h"
#include "game/progress_keys.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace progress {

LevelRecord readLevelRecord(const rt::Store& store, int level) {
    const LevelKeys& keys = keysOf(level);
    LevelRecord record;
    const rt::StoredValue won = store.get(keys.lvl);
    record.won = rt::isSet(won);
    record.opensNext = record.won && rt::equalsText(won, "1");
    const rt::StoredValue stars = store.get(keys.stars);
    // Stops at the first match; a value other than 1, 2 or 3 sets nothing.
    for (int k = 1; k <= 3 && record.stars == 0; ++k)
        if (rt::equalsNumber(stars, k)) record.stars = k;
    return record;
}

int openedLevels(const rt::Store& store) {
    int open = 0;
    for (int n = 1; n <= kalvorin::kLevelCount; ++n) {
        const LevelRecord record = readLevelRecord(store, n);
        if (!record.won) continue;
        // The highest win decides, gaps or not: levels 1 and 5 won with "1" give 6. The min holds
        // level 40 at 40.
        open = std::max(open, std::min(kalvorin::kLevelCount, record.opensNext ? n + 1 : n));
    }
    return open;
}

}  // namespace progress
