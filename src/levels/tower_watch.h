#pragma once
// The tower watch, the level's rule after every frame's physics steps, apart from its screen:
// it reads and freezes bodies of the world and tells what the tower does; the level model then
// starts the loss delay or the win countdown, and the screen shows what the model tells it.

#include <box2d/box2d.h>

#include "levels/defs/level_definition.h"

namespace kalvorin {

enum class TowerState {
    Standing,  // drops remain, nothing has fallen
    Fallen,    // a body that can fall lies below the loss line: the level is lost
    Complete,  // every drop made and nothing fallen: the win countdown runs
};

// One look at the tower. Bodies are visited newest first; the first that can fall (not static,
// not level 10's rotor) and lies below the loss line, measured from the base block, ends the look.
// On the way, the body at the row's freeze place is made static once it sleeps, unless only the
// first drop has been made.
TowerState watchTower(b2World& world, const b2Body& baseBlock, const b2Body* rotor,
                      const LevelDefinition& def, int drops);

}  // namespace kalvorin
