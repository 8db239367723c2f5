/*
 * Reads level results and the sound setting back from a plain key-value store and checks what the
 * game derives from them. Each test puts raw values under the progress keys, as numbers or as
 * text, and then asks the progress functions. The last two tests reuse one store, so every step
 * there builds on the writes before it.
 */
#include "game/level_record.h"

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "game/sound_setting.h"
#include "runtime/store/store.h"

namespace {

using rt::StoredValue;

TEST(LevelRecord, WonAndStarsAsTheGridReadsThem) {
    struct Case {
        StoredValue won, stars;
        bool isWon, opensNext;
        int shown;
    };
    // Winning and opening the next level are separate: 2 and "yes" count as won, but only 1 or "1"
    // opens the next. Stars of 2.5 or "x" show as 0.
    const Case cases[] = {
        {StoredValue(), StoredValue(), false, false, 0},
        {StoredValue::ofNumber(1), StoredValue::ofNumber(2), true, true, 2},
        {StoredValue::ofText("1"), StoredValue::ofText("3"), true, true, 3},
        {StoredValue::ofNumber(2), StoredValue::ofNumber(2.5), true, false, 0},
        {StoredValue::ofNumber(0), StoredValue::ofNumber(4), false, false, 0},
        {StoredValue::ofText("yes"), StoredValue::ofText("x"), true, false, 0},
    };
    for (const Case& c : cases) {
        rt::Store store;
        // An empty value matches neither type check, so its key stays missing.
        if (c.won.isNumber()) store.set(progress::lvl(5), c.won.number());
        if (c.won.isText()) store.set(progress::lvl(5), c.won.text());
        if (c.stars.isNumber()) store.set(progress::starsKey(5), c.stars.number());
        if (c.stars.isText()) store.set(progress::starsKey(5), c.stars.text());
        const progress::LevelRecord record = progress::readLevelRecord(store, 5);
        EXPECT_EQ(record.won, c.isWon);
        EXPECT_EQ(record.opensNext, c.opensNext);
        EXPECT_EQ(record.stars, c.shown);
    }
}

TEST(LevelRecord, EachWonLevelOpensItselfAndWithOneTheNextButNeverPastTheLast) {
    rt::Store store;
    EXPECT_EQ(progress::openedLevels(store), 0);
    store.set(progress::lvl(3), 1);
    EXPECT_EQ(progress::openedLevels(store), 4);
    // Text other than "1" opens level 9 itself but not level 10, hence 9.
    store.set(progress::lvl(9), "won");
    EXPECT_EQ(progress::openedLevels(store), 9);
    store.set(progress::lvl(40), 1);
    EXPECT_EQ(progress::openedLevels(store), 40);
}

TEST(SoundSetting, TheFirstStartSwitchesOnASoundNeverChosenAndTheIconFollows) {
    rt::Store store;
    EXPECT_EQ(progress::soundPicture(store), progress::SoundPicture::On);
    EXPECT_FALSE(progress::isActive(store));
    progress::markStarted(store);
    EXPECT_TRUE(progress::isActive(store));
    EXPECT_TRUE(progress::soundOn(store));

    // A second start must leave a stored choice alone; only a missing one is filled.
    store.set(progress::kSound, progress::kSoundOff);
    progress::markStarted(store);
    EXPECT_FALSE(progress::soundOn(store));
    EXPECT_EQ(progress::soundPicture(store), progress::SoundPicture::Off);
    store.set(progress::kSound, "loud");
    EXPECT_EQ(progress::soundPicture(store), progress::SoundPicture::None);
}

}  // namespace
