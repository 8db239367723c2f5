/*
 * Runs wins and losses against a store and checks both the returned record and the values left
 * behind. A win marks the level, raises the counters, and replaces best time, points and stars
 * under separate conditions. Level 3 serves for the stored bests, level 1 for the counters.
 */
#include "game/win_record.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/progress_keys.h"
#include "runtime/store/store.h"

namespace {

using rt::StoredValue;

// The win's writes and answer straight from the progress, without a level screen: what the level
// stores before, the win, and what it stores after (level 3).
TEST(RecordWin, WritesTheRecordPointsAndStarsAsTheStoredBestsAllow) {
    struct Case {
        const char* what;
        StoredValue timeBefore, pointsBefore, starsBefore;
        progress::Win win;
        bool record;
        // The best time as it stood before the win, as text; empty when there was none.
        const char* bestTimeText;
        StoredValue timeAfter, pointsAfter, starsAfter;
    };
    const StoredValue none;
    const auto num = StoredValue::ofNumber;
    const auto text = StoredValue::ofText;
    // A record needs no earlier time or a strictly lower one: 20 against 20 is none, and "abc"
    // can't be beaten, while "30 s" counts as 30. Points change only with a record and only
    // upwards, so 300 replaces junk but not 900, and equal time keeps 100. Stars ignore the
    // record: 3 are stored even beside "abc", 1 doesn't lower 3, and 0 writes nothing.
    const Case cases[] = {
        {"first win", none, none, none, {3, 20, 300, 2}, true, "", num(20), num(300), num(2)},
        {"faster",
         num(30),
         num(500),
         num(3),
         {3, 20, 300, 1},
         true,
         "30",
         num(20),
         num(500),
         num(3)},
        {"equal time",
         num(20),
         num(100),
         none,
         {3, 20, 300, 0},
         false,
         "20",
         num(20),
         num(100),
         none},
        {"time no number",
         text("abc"),
         none,
         none,
         {3, 5, 300, 3},
         false,
         "abc",
         text("abc"),
         none,
         num(3)},
        {"time a leading number",
         text("30 s"),
         none,
         none,
         {3, 20, 300, 0},
         true,
         "30 s",
         num(20),
         num(300),
         none},
        {"best points junk",
         num(30),
         text("junk"),
         num(1),
         {3, 20, 300, 2},
         true,
         "30",
         num(20),
         num(300),
         num(2)},
        {"best above points",
         num(30),
         num(900),
         none,
         {3, 20, 300, 0},
         true,
         "30",
         num(20),
         num(900),
         none},
    };
    for (const Case& c : cases) {
        // A fresh store for each case keeps the winner count at 1 below.
        rt::Store store;
        const progress::LevelKeys& keys = progress::keysOf(3);
        auto put = [&](const std::string& key, const StoredValue& v) {
            if (v.isNumber()) store.set(key, v.number());
            if (v.isText()) store.set(key, v.text());
        };
        put(keys.bestTime, c.timeBefore);
        put(keys.punkteFuerLevel, c.pointsBefore);
        put(keys.stars, c.starsBefore);

        const progress::WinRecord written = progress::recordWin(store, c.win);
        EXPECT_EQ(written.record, c.record) << c.what;
        EXPECT_EQ(written.bestTimeText, c.bestTimeText) << c.what;
        // The level is marked as won even when the win sets no record.
        EXPECT_EQ(store.get(keys.lvl), num(1)) << c.what;
        EXPECT_EQ(store.get(keys.bestTime), c.timeAfter) << c.what;
        EXPECT_EQ(store.get(keys.punkteFuerLevel), c.pointsAfter) << c.what;
        EXPECT_EQ(store.get(keys.stars), c.starsAfter) << c.what;
        EXPECT_EQ(store.get(progress::kWinner), num(1)) << c.what;
    }
}

TEST(RecordWin, CountsSlowAndFastWinsAndLosses) {
    rt::Store store;
    // The times straddle both limits: 14 alone counts as fast and 101 alone as slow, while 15 and
    // 100 count as neither. All four still count as wins, though only the first beats a stored
    // time.
    for (double seconds : {14.0, 15.0, 100.0, 101.0})
        progress::recordWin(store, {1, seconds, 1, 0});
    progress::recordLoss(store);
    EXPECT_EQ(store.get(progress::kWinner), StoredValue::ofNumber(4));
    EXPECT_EQ(store.get(progress::kSlowest), StoredValue::ofNumber(1));
    EXPECT_EQ(store.get(progress::kFastest), StoredValue::ofNumber(1));
    EXPECT_EQ(store.get(progress::kLoser), StoredValue::ofNumber(1));
}

}  // namespace
