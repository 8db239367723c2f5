/*
 * Drives a view stack through a real clock and stage and checks what ends up on it, in what order
 * views hear lifecycle events, and when input is blocked. Requests go through act(), which runs
 * them inside a clock dispatch, because the stack commits navigation only once that dispatch ends.
 * Views write to a shared log that tests clear between steps, and advancing the clock finishes a
 * slide.
 */
#include "runtime/view_stack.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "runtime/clock.h"
#include "runtime/context.h"
#include "runtime/stage.h"

namespace {

std::vector<std::string> g_log;

class NamedView : public rt::View {
  public:
    NamedView(rt::Context& c, std::string name) : View(c), name_(std::move(name)) {
        // The second token argument tells apart the five handlers that share this object as their
        // key.
        preinitialize.add(scope, rt::HandlerKey::token(this, 1), [this] { note("preinit"); });
        creationComplete.add(scope, rt::HandlerKey::token(this, 2), [this] { note("created"); });
        addedToStage.add(scope, rt::HandlerKey::token(this, 3), [this] { note("added"); });
        viewActivate.add(scope, rt::HandlerKey::token(this, 4), [this] { note("activate"); });
        viewDeactivate.add(scope, rt::HandlerKey::token(this, 5), [this] { note("deactivate"); });
    }
    // The body runs before members are destroyed, so name_ is still readable here.
    ~NamedView() override { note("destroyed"); }
    std::string viewName() const override { return name_; }

  private:
    void note(const std::string& what) { g_log.push_back(name_ + ":" + what); }
    std::string name_;
};

struct Fixture : ::testing::Test {
    rt::Clock clock;
    rt::Stage stage{480, 800};
    rt::Context ctx;
    // Built from the three members above, so it must stay declared after them; ctx gets its
    // pointer back in the constructor body.
    rt::ViewStack views{ctx, clock, stage};
    Fixture() {
        ctx.clock = &clock;
        ctx.stage = &stage;
        ctx.views = &views;
        // Each factory copies n, because the loop variable is gone by the time a push runs it.
        for (std::string n : {"A", "B", "C"})
            views.registerView(n,
                               [n](rt::Context& c) { return std::make_unique<NamedView>(c, n); });
        // The log outlives each fixture, so this drops whatever the previous test's teardown
        // wrote.
        g_log.clear();
    }
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (auto* v : views.views()) out.push_back(v->viewName());
        return out;
    }
    void act(const std::function<void()>& fn) { clock.dispatch(fn); }
};

using ViewStackTest = Fixture;

TEST_F(ViewStackTest, NavigationIsCommittedAfterTheEventInOrder) {
    act([&] {
        views.pushView("A");
        EXPECT_EQ(views.length(), 0u);  // not yet: the asking handler is still running
    });
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
    // Both requests commit in call order: [A] is popped to [], then B is pushed, leaving [B].
    act([&] {
        views.popView();
        views.pushView("B");
    });
    EXPECT_EQ(names(), (std::vector<std::string>{"B"}));
    act([&] { views.pushView("C", 7); });
    EXPECT_EQ(names(), (std::vector<std::string>{"B", "C"}));
    EXPECT_EQ(std::any_cast<int>(views.activeView()->data), 7);
    act([&] {
        views.popAll();
        views.pushView("A");
    });
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));
}

TEST_F(ViewStackTest, LifecycleOrderAndActivationAfterTheSlide) {
    act([&] { views.pushView("A"); });
    // The first view activates without the clock moving; B, pushed over A below, has to wait for
    // its slide.
    EXPECT_EQ(g_log, (std::vector<std::string>{"A:preinit", "A:created", "A:added", "A:activate"}));
    g_log.clear();
    act([&] { views.pushView("B"); });
    EXPECT_EQ(g_log,
              (std::vector<std::string>{"A:deactivate", "B:preinit", "B:created", "B:added"}));
    g_log.clear();
    // The extra 20 ms carries the clock past the end of the slide.
    clock.advanceMs(views.slideMs + 20);
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:activate"}));
    g_log.clear();
    act([&] { views.popView(); });
    EXPECT_EQ(g_log, (std::vector<std::string>{"B:deactivate", "B:destroyed"}));
    clock.advanceMs(views.slideMs + 20);
    EXPECT_EQ(g_log.back(), "A:activate");
}

TEST_F(ViewStackTest, ACoveredViewStaysAliveAndOffTheScreen) {
    act([&] { views.pushView("A"); });
    act([&] { views.pushView("B"); });
    // The clock has not moved since B was pushed, so A has left the layer while the slide is still
    // running.
    EXPECT_EQ(stage.viewLayer().numChildren(), 1u);
    EXPECT_EQ(names(), (std::vector<std::string>{"A", "B"}));
    EXPECT_EQ(std::count(g_log.begin(), g_log.end(), "A:destroyed"), 0);
}

TEST_F(ViewStackTest, BackKeyPopsButNeverEmptiesAndCanBePrevented) {
    act([&] { views.pushView("A"); });
    // With one view on the stack the key leaves it there; with two, below, it pops the top one.
    act([&] { views.backKey(); });
    EXPECT_EQ(views.length(), 1u);
    act([&] { views.pushView("B"); });
    clock.advanceMs(400);
    act([&] { views.backKey(); });
    EXPECT_EQ(names(), (std::vector<std::string>{"A"}));

    rt::Scope s;
    act([&] { views.pushView("B"); });
    // The handler belongs to this B alone; preventing the event keeps the stack at two, where the
    // earlier press went from two to one.
    views.activeView()->backKeyPressed.add(s, rt::HandlerKey::token(&s),
                                           [](rt::BackKeyEvent& e) { e.preventDefault(); });
    act([&] { views.backKey(); });
    EXPECT_EQ(views.length(), 2u);
}

TEST_F(ViewStackTest, TapsAreDroppedDuringTheSlide) {
    act([&] { views.pushView("A"); });
    act([&] { views.pushView("B"); });
    EXPECT_TRUE(views.inTransition());
    EXPECT_TRUE(stage.inputBlocked);
    clock.advanceMs(views.slideMs + 20);
    EXPECT_FALSE(views.inTransition());
    EXPECT_FALSE(stage.inputBlocked);
    EXPECT_EQ(views.activeView()->x, 0);
}

}  // namespace
