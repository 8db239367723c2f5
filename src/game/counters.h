#pragma once
// The counters behind the trophies: wins ("winner"), losses ("loser"), slow and fast wins,
// touches.

#include <string_view>

namespace rt {
class Store;
}

namespace progress {

// The play counters as the screens name them; only the calls here know their keys.
enum class PlayCounter { Wins, Losses, Touches, SlowWins, FastWins };

// Counter plus 1: the key read as a counter (no value is 0), plus one, written back.
void countUp(rt::Store& store, std::string_view key);

// Whether the counter is above the threshold (no value counts as 0, a text as its number).
bool counterAbove(const rt::Store& store, PlayCounter counter, double threshold);

}  // namespace progress
