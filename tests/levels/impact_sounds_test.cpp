// The knocks of hard contacts and the base block's eyes.

#include "levels/impact_sounds.h"

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "levels/base_block_clip.h"
#include "levels/level_fixture.h"

using kalvorin::LevelView;

TEST(Knocks, SoftBetweenThreeAndSixHundredHardAboveAndOneAtATime) {
    LevelFixture f(2);
    kalvorin::ImpactSounds& knocks = *f.view().impactSounds;
    // Reading the list also empties it, so this drops what the level's start played.
    f.soundsStarted();
    knocks.knockFor(300);
    knocks.knockFor(600);
    EXPECT_TRUE(f.soundsStarted().empty());
    EXPECT_FALSE(knocks.isSoundPlaying);

    knocks.knockFor(300.5);
    knocks.knockFor(600.5);  // a knock plays: silent
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{"knockSoft"});
    EXPECT_TRUE(knocks.isSoundPlaying);
    // The wait lets the soft knock end, which clears the flag and allows another.
    f.waitMs(3000);
    EXPECT_FALSE(knocks.isSoundPlaying);
    knocks.knockFor(600.5);
    knocks.knockFor(700);
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{"knockHard"});
}

TEST(Knocks, WithTheSoundOffNothingKnocksAndTheFlagStaysClear) {
    LevelFixture f(2, {.sound = false});
    kalvorin::ImpactSounds& knocks = *f.view().impactSounds;
    knocks.knockFor(700);
    EXPECT_FALSE(knocks.isSoundPlaying);
    // The setting is read at each knock, so the same level knocks once it is on. A flag left set
    // by the silent call would have blocked this.
    f.store.set(progress::kSound, progress::kSoundOn);
    knocks.knockFor(700);
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{"knockHard"});
}

TEST(Knocks, APieceThatHitsTheBaseHardKnocksFromInsideTheStep) {
    LevelFixture f(2);
    LevelView& v = f.view();
    b2Body* piece = latestPieceOf(v.model());
    f.tapDrop();
    f.placeOnBase(piece, 50, 5);
    // Positive y points down, towards the base.
    piece->SetLinearVelocity(b2Vec2(0, 40));
    // Discards sounds from the drop, leaving only the knock of the single frame.
    f.soundsStarted();
    f.frames(1);
    EXPECT_EQ(f.soundsStarted(), std::vector<std::string>{"knockHard"});
}

TEST(BaseBlockEyes, TurnTowardsThePointerFromTheBlocksCentre) {
    LevelFixture f(2);
    LevelView& v = f.view();
    const double cx = v.baseBlockPicture->x, cy = v.baseBlockPicture->y;
    rt::DisplayObject* eye1 = v.baseBlockPicture->part("eye1");
    rt::DisplayObject* eye2 = v.baseBlockPicture->part("eye2");
    ASSERT_TRUE(eye1 && eye2);
    struct Case {
        double dx, dy, degrees;
    };
    // Angles are in degrees with y growing downwards, so a pointer below gives 90. The last case
    // leaves the eyes at -90, which the final check relies on.
    for (const Case c : {Case{0, 0, 0}, Case{100, 0, 0}, Case{0, 100, 90}, Case{-100, 0, 180},
                         Case{0, -100, -90}}) {
        f.pointerAt(cx + c.dx, cy + c.dy);
        EXPECT_NEAR(eye1->rotation, c.degrees, 1e-9) << c.dx << "," << c.dy;
        EXPECT_NEAR(eye2->rotation, c.degrees, 1e-9);
    }
    // Once the level has been left, pointer moves no longer reach the block.
    std::shared_ptr<kalvorin::BaseBlockClip> block = v.baseBlockPicture;
    // The shared pointer keeps the picture alive after leaving, since eye1 is a plain pointer. A
    // move to the right would turn the eyes to 0 if it still arrived.
    f.background();
    f.pointerAt(cx + 100, cy);
    EXPECT_NEAR(eye1->rotation, -90, 1e-9);
}
