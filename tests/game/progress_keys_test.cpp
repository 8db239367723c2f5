/*
 * Pins the literal key names and values that progress is stored under, then the two operations
 * that change them in place: the sound switch and the counters. Literals stand on the expected
 * side because a renamed key would no longer find progress stored earlier.
 */
#include "game/progress_keys.h"

#include <gtest/gtest.h>

#include <optional>

#include "game/counters.h"
#include "game/sound_setting.h"
#include "runtime/store/store.h"

namespace {

using rt::StoredValue;

TEST(ProgressKeys, LevelKeysEndInTheLevelNumber) {
    EXPECT_EQ("Lvl7", progress::lvl(7));
    EXPECT_EQ("Pointslvl40", progress::bestTimeKey(40));
    EXPECT_EQ("punkteFuerLevel1", progress::punkteFuerLevel(1));
    EXPECT_EQ("punktelvl12", progress::starsKey(12));
}

TEST(ProgressKeys, TheSoundSwitchTurnsOnlyAnAndAus) {
    struct Case {
        // No value means the key is missing, which is kept apart from a stored text.
        std::optional<StoredValue> before;
        progress::SoundSwitch result;
        std::optional<StoredValue> after;
        bool onAfter;
    };
    const Case cases[] = {
        {StoredValue::ofText("aus"), progress::SoundSwitch::TurnedOn, StoredValue::ofText("an"),
         true},
        {StoredValue::ofText("an"), progress::SoundSwitch::TurnedOff, StoredValue::ofText("aus"),
         false},
        {std::nullopt, progress::SoundSwitch::Unchanged, std::nullopt, false},
        {StoredValue::ofText(""), progress::SoundSwitch::Unchanged, StoredValue::ofText(""), false},
    };
    for (const Case& c : cases) {
        rt::Store store;
        if (c.before) store.set("sound", c.before->text());
        EXPECT_EQ(c.result, progress::switchSound(store));
        // A missing key reads back as an empty StoredValue, so this also shows that an unchanged
        // switch writes nothing.
        EXPECT_EQ(c.after.value_or(StoredValue()), store.get("sound"));
        EXPECT_EQ(c.onAfter, progress::soundOn(store));
    }
}

// A missing counter counts as zero: the first call gives 1, the second 2, stored as a number.
TEST(ProgressKeys, CountUpStartsFromNoValue) {
    rt::Store store;
    progress::countUp(store, progress::kWinner);
    progress::countUp(store, progress::kWinner);
    EXPECT_EQ(StoredValue::ofNumber(2), store.get("winner"));
}

}  // namespace
