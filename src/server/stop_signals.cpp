#include "server/stop_signals.h"

#include <pthread.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string_view>

namespace scores {

namespace {

sigset_t stopSignals() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGTERM);
    sigaddset(&set, SIGINT);
    return set;
}

// One write, so that the line is never split by another thread's; no lock, since the thread that
// holds the log's may be the one this ends.
void say(std::string_view line) {
    ssize_t written = ::write(STDERR_FILENO, line.data(), line.size());
    (void)written;
}

}  // namespace

void StopSignals::block() {
    const sigset_t set = stopSignals();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
}

StopSignals::StopSignals() : waiter_([this] { await(); }) {}

StopSignals::~StopSignals() {
    phase_ = Phase::Done;
    // Wakes the waiting thread with a signal of its own, which it takes as the word to return.
    pthread_kill(waiter_.native_handle(), SIGTERM);
    waiter_.join();
}

void StopSignals::serving() {
    Phase expected = Phase::Starting;
    phase_.compare_exchange_strong(expected, Phase::Serving);
}

void StopSignals::waitForStop() {
    std::unique_lock lock(mutex_);
    asked_.wait(lock, [this] { return phase_ != Phase::Serving; });
}

void StopSignals::await() {
    const sigset_t set = stopSignals();
    for (;;) {
        int received = 0;
        if (sigwait(&set, &received) != 0) continue;
        Phase expected = Phase::Serving;
        if (phase_.compare_exchange_strong(expected, Phase::Stopping)) {
            std::lock_guard lock(mutex_);
            asked_.notify_all();
            continue;
        }
        switch (expected) {
            case Phase::Done:
                return;
            case Phase::Starting:
                say("kalvorin-score-server: stopped before it began serving\n");
                break;
            case Phase::Stopping:
            case Phase::Serving:
                say("kalvorin-score-server: stopped at once; the requests still in flight were "
                    "not answered\n");
                break;
        }
        // No destructor runs: they would wait for what the operator asked not to wait for.
        std::_Exit(0);
    }
}

}  // namespace scores
