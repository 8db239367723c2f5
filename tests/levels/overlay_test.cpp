// Level 1's instruction pages and the finish picture of the last level.

#include <gtest/gtest.h>

#include "game/progress_keys.h"
#include "levels/defs/level_table.h"
#include "levels/level_fixture.h"
#include "levels/physics_container.h"

using kalvorin::LevelView;

namespace {
// Maps the object's own top-left corner through all its parents, so the result includes any shift
// of a container. Plain x and y are relative to the parent alone.
rt::Point onScreen(const rt::DisplayObject& o) {
    return o.localToGlobal({0, 0});
}
}  // namespace

TEST(InstructionPages, OneTapTurnsThePageTheNextClosesWhileThePieceSweepsOn) {
    LevelFixture f(1);
    LevelView& v = f.view();
    EXPECT_EQ(v.instructionPicture->picture(), "lvl1Instruction1");
    EXPECT_EQ(v.instructionButton->picture(), "buttonforward");
    EXPECT_DOUBLE_EQ(v.instructionPicture->x, 240 - 150);
    EXPECT_DOUBLE_EQ(v.instructionPicture->y, 400 - 230);
    // The button sits (240, 440) from the picture's corner, at (330, 610) on a 480 by 800 layout.
    // The finish overlay's 240 + 90 and 400 + 210 give the same place.
    EXPECT_DOUBLE_EQ(v.instructionButton->x, 240 - 150 + 240);
    EXPECT_DOUBLE_EQ(v.instructionButton->y, 400 - 230 + 440);
    EXPECT_FALSE(v.calloutB->visible);
    EXPECT_FALSE(v.drop->visible);
    EXPECT_FALSE(f.tap("drop"));
    // The last child is drawn on top, so what this container holds covers the rest of the play
    // area.
    EXPECT_EQ(v.worldUIContainer->children().back(), v.containerEndResult);

    // Read in world units before the wait. Only a change is checked later, since the sweep may
    // have turned by then.
    const float x = latestPieceOf(v.model())->GetPosition().x;
    f.waitMs(1500);
    EXPECT_EQ(v.model().reading().seconds, 1);  // the pages' time counts
    EXPECT_NE(latestPieceOf(v.model())->GetPosition().x, x);

    ASSERT_TRUE(f.tap("img22"));
    EXPECT_EQ(v.instructionPicture->picture(), "lvl1Instruction2");
    EXPECT_EQ(v.instructionButton->picture(), "buttonclose");
    // The same button stays on the view for the second page, so the next tap finds it under the
    // same id.
    EXPECT_EQ(v.instructionButton->parent(), &v);
    ASSERT_TRUE(f.tap("img22"));
    EXPECT_EQ(v.instructionPicture->parent(), nullptr);
    EXPECT_EQ(v.instructionButton->parent(), nullptr);
    EXPECT_EQ(v.containerEndResult->numChildren(), 0u);
    EXPECT_TRUE(v.calloutB->visible);
    EXPECT_TRUE(v.drop->visible);
    // The joint still holds the piece, so the tap that closed the pages did not drop it as well.
    EXPECT_NE(sliderOf(v.model()), nullptr);
}

TEST(InstructionPages, OtherLevelsShowTheirButtonsFromTheStart) {
    LevelFixture f(2);
    EXPECT_TRUE(f.view().drop->visible);
    EXPECT_EQ(f.view().instructionPicture->parent(), nullptr);
}

TEST(FinishOverlay, LaidOverARecordAndAPlainWinAtFixedScreenPlacesAndClosedByItsButton) {
    const auto& rows = kalvorin::LevelTable::instance().rows();
    // Takes the first row that has a finish overlay. The two asserts below must come before the
    // loop, which dereferences the iterator.
    const auto last = std::find_if(rows.begin(), rows.end(),
                                   [](const auto& r) { return r.finishOverlay.has_value(); });
    ASSERT_NE(last, rows.end());
    ASSERT_EQ(last->levelNumber, 40);
    struct Case {
        bool timeStored;  // a best time equal to this run's: a plain win
        const char* panel;
    };
    for (const Case c : {Case{false, "recordwonbox1"}, Case{true, "wonbox1"}}) {
        LevelFixture f(last->levelNumber);
        // No time has passed in this run, so 0.0 equals its time, and an equal time is no record.
        // It has to be stored before the win is declared.
        if (c.timeStored) f.store.set(progress::bestTimeKey(40), 0.0);
        LevelView& v = f.view();
        // The places checked below contain no 123, so they hold only if the picture and button
        // ignore the drift.
        f.driftTo(123);  // a long camera drift
        v.model().winCountdownOver();
        const std::shared_ptr<rt::Image> panel = c.timeStored ? v.outcomePanel : v.recordPanel;
        ASSERT_EQ(panel->picture(), c.panel);

        EXPECT_EQ(v.instructionPicture->picture(), last->finishOverlay->picture);
        EXPECT_DOUBLE_EQ(onScreen(*v.instructionPicture).x, 240 - 150);
        EXPECT_DOUBLE_EQ(onScreen(*v.instructionPicture).y, 400 - 230);
        EXPECT_DOUBLE_EQ(onScreen(*v.instructionButton).x, 240 + 90);
        EXPECT_DOUBLE_EQ(onScreen(*v.instructionButton).y, 400 + 210);
        EXPECT_EQ(v.instructionButton->picture(), "buttonclose");
        // On the view: the three result buttons, then the picture, then its close button.
        const auto& top = v.children();
        // Guards the subtractions below: size() is unsigned, so a short list would wrap to a huge
        // index.
        ASSERT_GE(top.size(), 5u);
        EXPECT_EQ(top[top.size() - 1], v.instructionButton);
        EXPECT_EQ(top[top.size() - 2], v.instructionPicture);
        EXPECT_EQ(top[top.size() - 3]->id, "tryagain");
        // In the play area both veils lie above the panel, its stars and its label.
        const auto& play = v.worldUIContainer->children();
        EXPECT_EQ(play.back(), v.containerEndResult);
        EXPECT_EQ(play[play.size() - 2], v.resultText);
        // Counted from the back: the container is first, the label second, the stars third and the
        // panel fourth.
        EXPECT_EQ(play[play.size() - 4], panel);
        ASSERT_EQ(v.containerEndResult->numChildren(), 2u);
        EXPECT_EQ(v.containerEndResult->children()[1], v.squareInstr);

        ASSERT_TRUE(f.tap("img22")) << c.panel;
        EXPECT_EQ(v.containerEndResult->numChildren(), 1u);
        // Closing removes only the picture's own veil; the one under the result stays.
        EXPECT_NE(v.containerEndResult->children()[0], v.squareInstr);
        EXPECT_EQ(v.instructionPicture->parent(), nullptr);
        EXPECT_EQ(v.instructionButton->parent(), nullptr);
        EXPECT_EQ(v.calloutB->parent(), nullptr);
        EXPECT_EQ(v.drop->parent(), nullptr);
        ASSERT_TRUE(f.tap("buttonforward"));
        f.waitMs(400);
        EXPECT_EQ(f.topView(), "chooseLevel");
    }
}

TEST(FinishOverlay, ThePictureTakesTapsAndTheForwardButtonsFreePartStillLeadsToTheGrid) {
    LevelFixture f(40);
    LevelView& v = f.view();
    v.model().winCountdownOver();
    const rt::DisplayObject* forward = f.platform.stage.findControl("buttonforward");
    ASSERT_NE(forward, nullptr);
    // Both rectangles are copied before any tap, so nothing depends on the control once the view
    // has changed.
    const rt::Rect button = forward->stageBounds();
    const rt::Rect picture = v.instructionPicture->stageBounds();
    auto tapAt = [&](double x, double y) {
        f.platform.clock.dispatch([&] { f.platform.stage.tap({x, y}); });
        // The wait gives a change of view time to happen. Without it, the check that the level is
        // still open could pass too early.
        f.waitMs(400);
    };
    // Where the picture covers the button, the picture takes the tap and nothing happens.
    ASSERT_LT(button.x, picture.x + picture.w);
    tapAt(button.x + 2, button.y + button.h / 2);
    ASSERT_EQ(f.topView(), "LevelView");
    EXPECT_NE(v.instructionPicture->parent(), nullptr);
    // The part of the button right of the picture leaves the level for the grid.
    ASSERT_GT(button.x + button.w, picture.x + picture.w + 4);
    // The button ends more than 4 px right of the picture, so a tap 2 px inside its edge lands
    // more than 2 px clear of the picture.
    tapAt(button.x + button.w - 2, button.y + button.h / 2);
    EXPECT_EQ(f.topView(), "chooseLevel");
}

TEST(FinishOverlay, NeitherALostLastLevelNorAnyOtherWinShowsIt) {
    {
        LevelFixture f(40);
        LevelView& v = f.view();
        // Fetched before the drop, because afterwards the latest piece may be another one.
        b2Body* first = latestPieceOf(v.model());
        f.tapDrop();
        LevelFixture::place(first, 240, 700);
        f.waitMs(2500);
        ASSERT_NE(f.platform.stage.findControl("tryagain"), nullptr);  // the loss is complete
        EXPECT_EQ(v.instructionPicture->parent(), nullptr);
        // One child is the result's veil alone; the finish picture would add a second.
        EXPECT_EQ(v.containerEndResult->numChildren(), 1u);
    }
    LevelFixture f(39);
    f.view().model().winCountdownOver();
    EXPECT_EQ(f.view().instructionPicture->parent(), nullptr);
    EXPECT_EQ(f.view().containerEndResult->numChildren(), 1u);
}
