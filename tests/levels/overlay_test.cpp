// Level 1's instruction pages and the finish picture of the last level.

#include <gtest/gtest.h>

#include "levels/defs/level_table.h"
#include "levels/level_fixture.h"
#include "levels/physics_container.h"

using kalvorin::LevelView;

namespace {
rt::Point onScreen(const rt::DisplayObject& o) {
    return o.localToGlobal({0, 0});
}
}  // namespace

TEST(InstructionPages, OneTapTurnsThePageTheNextClosesWhileThePieceSweepsOn) {
    LevelFixture f(1);
    LevelView& v = f.view();
    EXPECT_EQ(v.img11->picture(), "lvl1Instruction1");
    EXPECT_EQ(v.img22->picture(), "buttonforward");
    EXPECT_DOUBLE_EQ(v.img11->x, 240 - 150);
    EXPECT_DOUBLE_EQ(v.img11->y, 400 - 230);
    EXPECT_DOUBLE_EQ(v.img22->x, 240 - 150 + 240);
    EXPECT_DOUBLE_EQ(v.img22->y, 400 - 230 + 440);
    EXPECT_FALSE(v.calloutB->visible);
    EXPECT_FALSE(v.drop->visible);
    EXPECT_FALSE(f.tap("drop"));
    EXPECT_EQ(v.worldUIContainer->children().back(), v.containerEndResult);

    const float x = v.box12->GetPosition().x;
    f.waitMs(1500);
    EXPECT_EQ(v.zeit, 1);  // the pages' time counts
    EXPECT_NE(v.box12->GetPosition().x, x);

    ASSERT_TRUE(f.tap("img22"));
    EXPECT_EQ(v.img11->picture(), "lvl1Instruction2");
    EXPECT_EQ(v.img22->picture(), "buttonclose");
    EXPECT_EQ(v.img22->parent(), &v);
    ASSERT_TRUE(f.tap("img22"));
    EXPECT_EQ(v.img11->parent(), nullptr);
    EXPECT_EQ(v.img22->parent(), nullptr);
    EXPECT_EQ(v.containerEndResult->numChildren(), 0u);
    EXPECT_TRUE(v.calloutB->visible);
    EXPECT_TRUE(v.drop->visible);
    EXPECT_NE(v.prismaticJoint, nullptr);
}

TEST(InstructionPages, OtherLevelsShowTheirButtonsFromTheStart) {
    LevelFixture f(2);
    EXPECT_TRUE(f.view().drop->visible);
    EXPECT_EQ(f.view().img11->parent(), nullptr);
}

TEST(FinishOverlay, LaidOverTheResultPanelAtFixedScreenPlacesAndClosedByItsButton) {
    const auto& rows = kalvorin::LevelTable::instance().rows();
    const auto last = std::find_if(rows.begin(), rows.end(),
                                   [](const auto& r) { return r.finishOverlay.has_value(); });
    ASSERT_NE(last, rows.end());
    LevelFixture f(last->levelNumber);
    LevelView& v = f.view();
    v.y = 123;  // a long camera drift
    v.geschafft_clickHandler();

    EXPECT_EQ(v.img11->picture(), last->finishOverlay->picture);
    EXPECT_DOUBLE_EQ(onScreen(*v.img11).x, 240 - 150);
    EXPECT_DOUBLE_EQ(onScreen(*v.img11).y, 400 - 230);
    EXPECT_DOUBLE_EQ(onScreen(*v.img22).x, 240 + 90);
    EXPECT_DOUBLE_EQ(onScreen(*v.img22).y, 400 + 210);
    EXPECT_EQ(v.img22->picture(), "buttonclose");
    // Above the result buttons; both veils above the panel, stars and label.
    EXPECT_EQ(v.children().back(), v.img22);
    EXPECT_EQ(v.worldUIContainer->children().back(), v.containerEndResult);
    EXPECT_EQ(v.containerEndResult->numChildren(), 2u);

    ASSERT_TRUE(f.tap("img22"));
    EXPECT_EQ(v.containerEndResult->numChildren(), 1u);
    EXPECT_EQ(v.img11->parent(), nullptr);
    EXPECT_EQ(v.calloutB->parent(), nullptr);
    ASSERT_TRUE(f.tap("buttonforward"));
    f.waitMs(400);
    EXPECT_EQ(f.topView(), "chooseLevel");
}
