/*
 * Sets up a physics world with one static ground body in it, and can later empty that world of all
 * its bodies.
 */
#include "levels/physics_container.h"

namespace kalvorin {

PhysicsContainer::PhysicsContainer() : world_(std::make_unique<b2World>(b2Vec2(0.0f, kGravity))) {
    b2BodyDef def;
    def.type = b2_staticBody;
    groundBody_ = world_->CreateBody(&def);
}

PhysicsContainer::~PhysicsContainer() = default;

void PhysicsContainer::destroyAllBodies() {
    // The successor is taken before each body goes.
    for (b2Body* b = world_->GetBodyList(); b;) {
        b2Body* next = b->GetNext();
        world_->DestroyBody(b);
        b = next;
    }
    // The ground body was in the list too, so its pointer would dangle.
    groundBody_ = nullptr;
}

}  // namespace kalvorin
