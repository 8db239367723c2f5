#pragma once
// The counters behind the trophies: wins ("winner"), losses ("loser"), slow and fast wins,
// touches.

#include <string_view>

namespace rt {
class Store;
}

namespace progress {

// Counter plus 1: the key read as a counter (no value is 0), plus one, written back.
void countUp(rt::Store& store, std::string_view key);

// Whether the counter is above the threshold (no value counts as 0, a text as its number).
bool counterAbove(const rt::Store& store, std::string_view key, double threshold);

}  // namespace progress
