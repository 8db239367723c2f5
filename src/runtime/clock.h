#pragma once
// The one scheduler that owns time.
//
// Display frames come at a fixed logical 60 per second, whatever the monitor does: the physics
// steps a fixed amount per frame, so a rate that followed the display would change the game's
// speed. Timers fire on the same clock, in time order, between frames (a timer due at the same
// instant as a frame fires before it). Time is kept in ticks of 1/60000 s so that both frame times
// (1000 ticks) and millisecond delays (60 ticks) are exact.

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "runtime/events.h"

namespace rt {

using Ticks = std::int64_t;
inline constexpr Ticks kTicksPerMs = 60;
inline constexpr Ticks kTicksPerFrame = 1000;
inline constexpr int kFramesPerSecond = 60;

class Clock {
  public:
    Clock() = default;
    Clock(const Clock&) = delete;
    Clock& operator=(const Clock&) = delete;

    Ticks now() const { return now_; }
    double nowMs() const { return double(now_) / kTicksPerMs; }
    std::int64_t frameCount() const { return frames_; }

    // The per-frame event (the stage's enter-frame), dispatched once per display frame.
    Signal<> frame;
    // Runs after every dispatched event, frame or timer (the view stack commits navigation here).
    Signal<> afterEvent;

    // The longest one advance may be: a year, far inside what Ticks can count.
    static constexpr double kMaxAdvanceMs = 365.0 * 24 * 3600 * 1000;

    // Advances time by `ticks`, firing due timers and frames in time order. Negative moves nothing.
    void advance(Ticks ticks);
    // `ms` from 0 to kMaxAdvanceMs; anything else (negative, not a number, more) throws
    // std::out_of_range rather than moving time by a wrapped amount.
    void advanceMs(double ms);
    void runFrames(int n) { advance(Ticks(n) * kTicksPerFrame - (now_ % kTicksPerFrame)); }

    // Posts work from any thread; it runs on the UI thread at the next drainPosted().
    void post(std::function<void()> fn);
    // Runs posted work (the window loop and the headless runner call this between events).
    void drainPosted();

    // Used by Timer. A scheduled callback runs at `when`; cancel with the returned id.
    using TimerId = std::uint64_t;
    TimerId schedule(Ticks when, std::function<void()> fn);
    void cancel(TimerId id);

    // Runs one event and then the afterEvent hooks (used for taps, keys and posted results too).
    void dispatch(const std::function<void()>& fn);

  private:
    Ticks now_ = 0;
    std::int64_t frames_ = 0;
    TimerId nextId_ = 1;
    // Ordered by (time, id): equal times fire in the order they were scheduled.
    std::map<std::pair<Ticks, TimerId>, std::function<void()>> queue_;
    std::mutex postedMutex_;
    std::vector<std::function<void()>> posted_;
};

// A repeating timer in the manner of a UI framework's: `delayMs` between ticks, `repeatCount` ticks
// (0: forever). Starting a running timer neither restarts nor delays it. Destroying the timer stops
// it; its handlers are registered on `tick` and `complete` with the owner's Scope.
class Timer {
  public:
    Timer(Clock& clock, double delayMs, int repeatCount = 0);
    ~Timer();
    Timer(const Timer&) = delete;
    Timer& operator=(const Timer&) = delete;

    void start();
    void stop();
    void reset();  // stops and sets currentCount back to 0
    bool running() const { return pending_ != 0; }
    int currentCount() const { return count_; }
    double delayMs() const { return double(delay_) / kTicksPerMs; }

    Signal<> tick;
    Signal<> complete;

  private:
    void arm();
    void fire();
    Clock& clock_;
    Ticks delay_;
    int repeat_;
    int count_ = 0;
    Clock::TimerId pending_ = 0;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace rt
