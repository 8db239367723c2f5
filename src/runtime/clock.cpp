/*
 * Runs timers, frames and posted work in one order on a logical clock, and builds the repeating
 * Timer on top of it. Time moves only inside advance, which jumps from one due event to the next
 * and sends each through dispatch.
 */
#include "runtime/clock.h"

#include <algorithm>
#include <limits>
#include <stdexcept>
#include <string>

namespace rt {

void Clock::advanceMs(double ms) {
    // Written as a negated range so that a NaN, which fails both comparisons, is refused too.
    if (!(ms >= 0 && ms <= kMaxAdvanceMs)) {
        throw std::out_of_range("the clock advances by 0 to " + std::to_string(kMaxAdvanceMs) +
                                " ms, not " + std::to_string(ms));
    }
    advance(Ticks(ms * kTicksPerMs + 0.5));
}

void Clock::advance(Ticks ticks) {
    if (ticks > std::numeric_limits<Ticks>::max() - now_) {
        throw std::out_of_range("the clock cannot advance past the end of its time");
    }
    const Ticks end = now_ + std::max<Ticks>(ticks, 0);
    drainPosted();
    // The queue is looked at afresh on each turn, since a handler may schedule or cancel. A timer
    // due at tick 1000 runs before frame 1, which falls on the same tick.
    for (;;) {
        // Frame k falls at k frame lengths from the start.
        const Ticks nextFrame = (frames_ + 1) * kTicksPerFrame;
        Ticks nextTimer = queue_.empty() ? end + 1 : queue_.begin()->first.first;
        if (nextTimer <= nextFrame && nextTimer <= end) {
            auto it = queue_.begin();
            now_ = std::max(now_, it->first.first);
            auto fn = std::move(it->second);
            // Taken out before it runs, so the callback can change the queue freely.
            queue_.erase(it);
            dispatch(fn);
            drainPosted();
            continue;
        }
        if (nextFrame <= end) {
            now_ = nextFrame;
            ++frames_;
            dispatch([this] { frame.emit(); });
            drainPosted();
            continue;
        }
        break;
    }
    now_ = end;
}

void Clock::post(std::function<void()> fn) {
    std::lock_guard lock(postedMutex_);
    posted_.push_back(std::move(fn));
}

void Clock::drainPosted() {
    for (;;) {
        // The work runs outside the lock, so it may post more without a deadlock; the loop then
        // runs that as well.
        std::vector<std::function<void()>> work;
        {
            std::lock_guard lock(postedMutex_);
            work.swap(posted_);
        }
        if (work.empty()) return;
        for (auto& fn : work) dispatch(fn);
    }
}

Clock::TimerId Clock::schedule(Ticks when, std::function<void()> fn) {
    const TimerId id = nextId_++;
    // A time already past becomes now. Ids start at 1, which leaves 0 to mean "not pending" in
    // Timer.
    queue_.emplace(std::make_pair(std::max(when, now_), id), std::move(fn));
    return id;
}

void Clock::cancel(TimerId id) {
    for (auto it = queue_.begin(); it != queue_.end(); ++it)
        if (it->first.second == id) {
            queue_.erase(it);
            return;
        }
}

void Clock::dispatch(const std::function<void()>& fn) {
    fn();
    afterEvent.emit();
}

// The delay is at least one tick: with none, an endless timer would re-arm at the same instant and
// advance would never finish.
Timer::Timer(Clock& clock, double delayMs, int repeatCount)
    : clock_(clock),
      delay_(std::max<Ticks>(1, Ticks(delayMs * kTicksPerMs + 0.5))),
      repeat_(repeatCount) {}

Timer::~Timer() {
    *alive_ = false;
    stop();
}

void Timer::start() {
    if (running()) return;
    arm();
}

void Timer::stop() {
    if (pending_) clock_.cancel(pending_);
    pending_ = 0;
}

void Timer::reset() {
    stop();
    // Without this, a finished timer started again would tick once and complete at once.
    count_ = 0;
}

void Timer::arm() {
    pending_ = clock_.schedule(clock_.now() + delay_, [this] { fire(); });
}

void Timer::fire() {
    pending_ = 0;
    ++count_;
    const bool last = repeat_ > 0 && count_ >= repeat_;
    // Armed before the tick, so that a stop() in a handler cancels the next one.
    if (!last) arm();
    // A tick handler may stop or destroy the timer: nothing of `this` is touched afterwards
    // except through the signals, which keep their own state alive during dispatch.
    auto alive = alive_;
    tick.emit();
    if (last && *alive) complete.emit();
}

}  // namespace rt
