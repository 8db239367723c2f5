/*
 * Checks the signal and the scopes that bound the life of its handlers. A handler is known by a
 * key, made from an object and a method or from a token with a number, and emit calls handlers in
 * the order they were added. Several cases change the handler list, or destroy the signal itself,
 * from inside a running emit. The others fix how keys are compared and that a signal and a scope
 * may end in either order.
 */
#include "runtime/events.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Two methods of one signature let keys differ by method or by object. The log is not owned and
// must outlive the recorder.
struct Recorder {
    std::vector<std::string>* log;
    void a() { log->push_back("a"); }
    void b() { log->push_back("b"); }
};

TEST(Signal, RegisteringAPairTwiceAddsNothingAndOrderIsRegistrationOrder) {
    std::vector<std::string> log;
    Recorder r{&log};
    rt::Scope scope;
    rt::Signal<> s;
    s.add(scope, &r, &Recorder::b);
    s.add(scope, &r, &Recorder::a);
    // The repeated pair is ignored rather than moved to the end, so b still runs before a.
    s.add(scope, &r, &Recorder::b);
    s.emit();
    EXPECT_EQ(log, (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(s.size(), 2u);
}

TEST(Signal, SameMethodOnTwoObjectsIsTwoHandlers) {
    std::vector<std::string> log;
    Recorder r1{&log}, r2{&log};
    rt::Scope scope;
    rt::Signal<> s;
    s.add(scope, &r1, &Recorder::a);
    s.add(scope, &r2, &Recorder::a);
    s.emit();
    EXPECT_EQ(log.size(), 2u);
}

TEST(Signal, HandlerAddedDuringDispatchWaitsForTheNextOne) {
    rt::Scope scope;
    rt::Signal<> s;
    int late = 0;
    s.add(scope, rt::HandlerKey::token(&s, 1),
          [&] { s.add(scope, rt::HandlerKey::token(&s, 2), [&] { ++late; }); });
    s.emit();
    EXPECT_EQ(late, 0);
    // The first handler tries to add the second again here, but its key is already present, so
    // late rises by one only.
    s.emit();
    EXPECT_EQ(late, 1);
}

TEST(Signal, HandlerRemovedDuringDispatchDoesNotRun) {
    rt::Scope scope;
    rt::Signal<> s;
    int second = 0;
    const auto k2 = rt::HandlerKey::token(&s, 2);
    // The second handler is already registered when emit begins, so emit has to notice the removal
    // before it reaches it.
    s.add(scope, rt::HandlerKey::token(&s, 1), [&] { s.remove(k2); });
    s.add(scope, k2, [&] { ++second; });
    s.emit();
    EXPECT_EQ(second, 0);
}

TEST(Signal, DestroyingTheScopeRemovesItsHandlersEitherOrder) {
    rt::Signal<int> s;
    int sum = 0;
    {
        rt::Scope scope;
        s.add(scope, rt::HandlerKey::token(&sum), [&](int v) { sum += v; });
        s.emit(2);
    }
    // With the scope gone nothing receives the 5; otherwise the sum would be 7.
    s.emit(5);
    EXPECT_EQ(sum, 2);
    EXPECT_TRUE(s.empty());

    rt::Scope outlives;
    {
        rt::Signal<> shortLived;
        shortLived.add(outlives, rt::HandlerKey::token(&sum), [] {});
    }
    outlives.clear();  // must not touch the destroyed signal
}

TEST(Signal, AHandlerMayDestroyTheObjectThatOwnsTheSignal) {
    struct Owner {
        rt::Signal<> s;
        rt::Scope scope;
    };
    auto owner = std::make_unique<Owner>();
    int after = 0;
    // Resetting the owner destroys the signal in the middle of its own emit, which must then end
    // without touching the signal's members.
    owner->s.add(owner->scope, rt::HandlerKey::token(&after, 1), [&] { owner.reset(); });
    rt::Scope other;
    // This scope outlives the owner, so it is the end of the signal that keeps the handler from
    // running.
    owner->s.add(other, rt::HandlerKey::token(&after, 2), [&] { ++after; });
    owner->s.emit();
    EXPECT_EQ(owner, nullptr);
    EXPECT_EQ(after, 0);  // its scope went with it: the second handler is gone
}

}  // namespace
