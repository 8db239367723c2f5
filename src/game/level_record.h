#pragma once
// What the store holds for one level, as the level grid shows it.

namespace rt {
class Store;
}

namespace progress {

struct LevelRecord {
    bool won = false;        // "Lvl" + N counts as set
    bool opensNext = false;  // ... and reads "1": the next level's tile opens as well
    int stars = 0;           // "punktelvl" + N equal to 1, 2 or 3; 0 for anything else
};

// Level 1 to kLevelCount, its keys read once.
LevelRecord readLevelRecord(const rt::Store& store, int level);

// How many tiles the grid opens from the first: every won level opens itself, and the next one
// when it reads "1" (never past the last level). Opening only ever adds, so each won level
// simply opens everything below it.
int openedLevels(const rt::Store& store);

}  // namespace progress
