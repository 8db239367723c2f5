#include "game/counters.h"

#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace progress {

void countUp(rt::Store& store, std::string_view key) {
    store.set(key, rt::asCounter(store.get(key)) + 1);
}

bool counterAbove(const rt::Store& store, std::string_view key, double threshold) {
    return rt::greaterThan(store.get(key), threshold);
}

}  // namespace progress
