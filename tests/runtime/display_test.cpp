/*
 * Checks the display tree and the taps that the stage sends through it. Child order decides both
 * what lies on top and what a tap hits; the click then bubbles from the hit object to its parents.
 * The remaining cases cover nested transforms in both directions and a tree that changes while a
 * tap is still being delivered.
 */
#include "runtime/display.h"

#include <gtest/gtest.h>

#include "runtime/stage.h"

namespace {

// The rectangle is drawn at the shape's own origin and placed through x and y, so hit tests have
// to go through the transform. The id is the name findControl looks up.
std::shared_ptr<rt::Shape> box(double x, double y, double w, double h, const char* id) {
    auto s = std::make_shared<rt::Shape>();
    s->beginFill(0xff0000);
    s->drawRect(0, 0, w, h);
    s->endFill();
    s->x = x;
    s->y = y;
    s->id = id;
    return s;
}

TEST(DisplayTree, AddingAChildThatIsThereMovesItToTheTop) {
    rt::Group g;
    auto a = box(0, 0, 10, 10, "a"), b = box(0, 0, 10, 10, "b");
    g.addChild(a);
    g.addChild(b);
    // The list goes from a, b to b, a without growing. Both boxes cover (5, 5), so the hit depends
    // on order alone.
    g.addChild(a);
    ASSERT_EQ(g.numChildren(), 2u);
    EXPECT_EQ(g.children().back(), a);
    EXPECT_EQ(g.hitTest({5, 5}), a.get());
}

TEST(DisplayTree, TapsGoToTheTopmostVisibleHitAndBubble) {
    rt::Stage stage(480, 800);
    auto group = std::make_shared<rt::Group>();
    // The boxes overlap from (50, 50) to (100, 100), so a tap at (60, 60) lies in both.
    auto under = box(0, 0, 100, 100, "under"), over = box(50, 50, 100, 100, "over");
    group->addChild(under);
    group->addChild(over);
    stage.viewLayer().addChild(group);
    rt::Scope scope;
    std::vector<std::string> log;
    under->click.add(scope, rt::HandlerKey::token(&log, 1), [&] { log.push_back("under"); });
    over->click.add(scope, rt::HandlerKey::token(&log, 2), [&] { log.push_back("over"); });
    group->click.add(scope, rt::HandlerKey::token(&log, 3), [&] { log.push_back("group"); });

    EXPECT_TRUE(stage.tap({60, 60}));
    over->visible = false;
    EXPECT_TRUE(stage.tap({60, 60}));
    under->mouseEnabled = false;
    // With one box hidden and the other not taking taps nothing is hit, so the group hears nothing
    // either and the log stays at four entries.
    EXPECT_FALSE(stage.tap({60, 60}));
    EXPECT_EQ(log, (std::vector<std::string>{"over", "group", "under", "group"}));
    EXPECT_EQ(stage.findControl("over"), nullptr);  // hidden controls are not found
    // Turning the mouse off does not hide a control from this search; only visibility did.
    EXPECT_EQ(stage.findControl("under"), under.get());
}

TEST(DisplayTree, TransformsComposeWithRotationInDegrees) {
    rt::Group parent;
    parent.x = 100;
    auto child = box(10, 0, 1, 1, "c");
    child->rotation = 90;
    parent.addChild(child);
    // Turned by 90 degrees, (5, 0) becomes (0, 5); the child's x of 10 and the parent's 100 then
    // give (110, 5).
    const rt::Point p = child->localToGlobal({5, 0});
    EXPECT_NEAR(p.x, 110, 1e-9);
    EXPECT_NEAR(p.y, 5, 1e-9);
    const rt::Point back = child->globalToLocal(p);
    EXPECT_NEAR(back.x, 5, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
}

TEST(DisplayTree, AnObjectRemovedByItsHandlerStaysSafeWhileTheTapBubbles) {
    rt::Stage stage(480, 800);
    auto group = std::make_shared<rt::Group>();
    group->addChild(box(0, 0, 10, 10, "b"));
    stage.viewLayer().addChild(group);
    rt::Scope scope;
    int groupClicks = 0;
    // A plain pointer: the group holds the only lasting reference, so the handler below gives up
    // the box while its own click is being emitted.
    auto* b = group->children()[0].get();
    b->click.add(scope, rt::HandlerKey::token(b), [&] { group->removeAllChildren(); });
    group->click.add(scope, rt::HandlerKey::token(&groupClicks), [&] { ++groupClicks; });
    stage.tap({5, 5});
    EXPECT_EQ(group->numChildren(), 0u);
    EXPECT_EQ(groupClicks, 1);  // the group itself is still on the screen
}

}  // namespace
