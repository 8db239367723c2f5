#include "levels/tower_watch.h"

#include "levels/level_geometry.h"

namespace kalvorin {

TowerState watchTower(b2World& world, const b2Body& baseBlock, const b2Body* rotor,
                      const LevelDefinition& def, int drops) {
    const double baseY = baseBlock.GetPosition().y;
    int place = 1;
    for (b2Body* b = world.GetBodyList(); b; b = b->GetNext(), ++place) {
        // Level 10's bar is held at its hub by its joint and never comes down. On a screen so
        // short that the hub lies below the loss line, testing it would lose the level in the
        // first frame after the first drop, with nothing fallen; so the test passes over it.
        const bool canFall = b->GetType() != b2_staticBody && b != rotor;
        if (canFall && isBelowLossLine(b->GetPosition().y, baseY)) return TowerState::Fallen;
        if (place == def.freezeIndex && drops != 1 && b->GetType() == b2_dynamicBody &&
            !b->IsAwake()) {
            // Static bodies have zero mass: the body stops for good and the loss test passes
            // over it from now on.
            b->SetType(b2_staticBody);
        }
    }
    return drops >= def.dropsRequired ? TowerState::Complete : TowerState::Standing;
}

}  // namespace kalvorin
