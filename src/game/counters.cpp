/*
 * Raises counters in the store and compares them with a threshold; keyOf turns a PlayCounter into
 * its key for counterAbove.
 */
#include "game/counters.h"

#include "game/progress_keys.h"
#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace progress {

namespace {

std::string_view keyOf(PlayCounter counter) {
    // There is no default case, so a compiler can warn when a new counter has no key here.
    switch (counter) {
        case PlayCounter::Wins:
            return kWinner;
        case PlayCounter::Losses:
            return kLoser;
        case PlayCounter::Touches:
            return kToucher;
        case PlayCounter::SlowWins:
            return kSlowest;
        case PlayCounter::FastWins:
            return kFastest;
    }
    return kWinner;  // unreachable: every counter is named above
}

}  // namespace

void countUp(rt::Store& store, std::string_view key) {
    store.set(key, rt::asCounter(store.get(key)) + 1);
}

bool counterAbove(const rt::Store& store, PlayCounter counter, double threshold) {
    // A counter equal to the threshold is not above it.
    return rt::greaterThan(store.get(keyOf(counter)), threshold);
}

}  // namespace progress
