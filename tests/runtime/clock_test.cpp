/*
 * Checks the simulated clock that drives frames, timers and posted work. No real time passes:
 * handlers run inside advanceMs or runFrames, so counters and logs can be read as soon as the call
 * returns. The cases fix the order of events that fall close together, what repeated starts and
 * stops do, and what happens when a timer disappears during its own tick.
 */
#include "runtime/clock.h"

#include <gtest/gtest.h>

#include <cmath>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

TEST(Clock, TimersFireInTimeOrderBetweenFrames) {
    rt::Clock clock;
    rt::Scope scope;
    std::vector<std::string> log;
    clock.frame.add(scope, rt::HandlerKey::token(&log), [&] {
        log.push_back(std::string("F").append(std::to_string(clock.frameCount())));
    });
    // A frame lasts 1000 / 60 = 16.67 ms, so t1000 is due exactly at frame 1, while t20 falls
    // between frame 1 and frame 2 at 33.33 ms.
    rt::Timer t20(clock, 20, 1), t5(clock, 5, 1), t1000(clock, 1000.0 / 60, 1);
    t20.tick.add(scope, rt::HandlerKey::token(&t20), [&] { log.push_back("t20"); });
    t5.tick.add(scope, rt::HandlerKey::token(&t5), [&] { log.push_back("t5"); });
    t1000.tick.add(scope, rt::HandlerKey::token(&t1000), [&] { log.push_back("tFrame"); });
    t20.start();
    t5.start();
    t1000.start();
    clock.runFrames(2);
    // A timer due at the very instant of a frame fires before that frame.
    EXPECT_EQ(log, (std::vector<std::string>{"t5", "tFrame", "F1", "t20", "F2"}));
    EXPECT_DOUBLE_EQ(clock.nowMs(), 2000.0 / 60);
}

TEST(Clock, StartingARunningTimerNeitherRestartsNorDelaysIt) {
    rt::Clock clock;
    rt::Scope scope;
    // A repeat count of 0 sets no end here: the timer ticks at 1000 ms and again at 2000 ms.
    rt::Timer t(clock, 1000, 0);
    int ticks = 0;
    t.tick.add(scope, rt::HandlerKey::token(&t), [&] { ++ticks; });
    t.start();
    clock.advanceMs(600);
    t.start();
    // 600 + 400 reaches the first due time. Had the second start restarted the timer, this tick
    // would come at 1600 ms.
    clock.advanceMs(400);
    EXPECT_EQ(ticks, 1);
    clock.advanceMs(1000);
    EXPECT_EQ(ticks, 2);
    EXPECT_EQ(t.currentCount(), 2);
}

TEST(Clock, RepeatCountEndsWithCompleteAndStopCancels) {
    rt::Clock clock;
    rt::Scope scope;
    rt::Timer t(clock, 100, 3);
    int ticks = 0, completes = 0;
    t.tick.add(scope, rt::HandlerKey::token(&t, 1), [&] { ++ticks; });
    t.complete.add(scope, rt::HandlerKey::token(&t, 2), [&] { ++completes; });
    t.start();
    // There is time for ten ticks, but the repeat count allows three; complete then comes once.
    clock.advanceMs(1000);
    EXPECT_EQ(ticks, 3);
    EXPECT_EQ(completes, 1);
    EXPECT_FALSE(t.running());

    rt::Timer s(clock, 100);
    s.tick.add(scope, rt::HandlerKey::token(&s), [&] { ++ticks; });
    s.start();
    clock.advanceMs(50);
    s.stop();
    clock.advanceMs(500);
    EXPECT_EQ(ticks, 3);
}

TEST(Clock, ATimerDestroyedByItsOwnTickIsSafe) {
    rt::Clock clock;
    rt::Scope scope;
    auto t = std::make_unique<rt::Timer>(clock, 10, 1);
    // The handler destroys the timer whose tick is being emitted, so neither the timer nor the
    // clock may use it once the handler returns.
    t->tick.add(scope, rt::HandlerKey::token(&t), [&] { t.reset(); });
    t->start();
    clock.advanceMs(20);
    EXPECT_EQ(t, nullptr);
}

TEST(Clock, PostedWorkRunsOnTheNextDrainAndAfterEventFollowsEachEvent) {
    rt::Clock clock;
    rt::Scope scope;
    int after = 0, posted = 0;
    clock.afterEvent.add(scope, rt::HandlerKey::token(&after), [&] { ++after; });
    clock.post([&] { ++posted; });
    EXPECT_EQ(posted, 0);
    clock.runFrames(3);
    EXPECT_EQ(posted, 1);
    EXPECT_EQ(after, 4);  // the posted work and three frames
}

TEST(Clock, AnAdvanceOutsideItsRangeIsRefusedAndMovesNoTime) {
    rt::Clock clock;
    // Starting from 10 ms rather than 0 means a refusal that reset the clock would also be
    // noticed.
    clock.advanceMs(10);
    const rt::Ticks now = clock.now();
    // NaN needs its own case because each ordered comparison with it is false, so a plain range
    // check can let it through.
    for (double ms : {1e300, rt::Clock::kMaxAdvanceMs * 2, -1.0, std::nan("")}) {
        EXPECT_THROW(clock.advanceMs(ms), std::out_of_range) << ms;
        EXPECT_EQ(clock.now(), now);
    }
}

}  // namespace
