#pragma once
// The player's total points: the best points of all the levels added up. The grid shows it,
// the trophy screen and the friends' screen upload it.

#include <string>

namespace rt {
class Store;
}

namespace totals {

// Writes the number 0 under every level's points key that reads as not set, so that every level
// has a value from the first total on.
void fillMissingLevelPoints(rt::Store& store);

// The sum of the levels' points, each read as an integer parse. A key holding a text that
// begins with no whole number (the game never writes one) adds nothing: the total stays a number
// and the stored text is left as it is.
double sumLevelPoints(const rt::Store& store);

// Both in turn: what every screen that shows or sends the total does.
double totalPoints(rt::Store& store);
// The total as the screens show it and the score server gets it.
std::string totalPointsText(rt::Store& store);

}  // namespace totals
