#pragma once
// The play area of a level: a display group that owns the level's physics world. Dropping the
// container drops the world with every body and joint still in it.

#include <box2d/box2d.h>

#include <memory>

#include "runtime/display.h"

namespace kalvorin {

class PhysicsContainer : public rt::Group {
  public:
    PhysicsContainer();
    ~PhysicsContainer() override;

    b2World& world() { return *world_; }
    // The world's own fixed body without fixtures, to which slider and rotor joints attach. It is
    // the first body made, so it stays the oldest in the world's newest-first body list.
    b2Body* groundBody() const { return groundBody_; }

    // Destroys every body, the ground body included, and with them every joint. The world stays,
    // empty.
    void destroyAllBodies();

    // Fixture defaults of the container; every body of a level sets its own values instead.
    double defaultDensity = 1;
    double defaultFriction = 0.2;
    double defaultRestitution = 0;

    // Gravity pulls down the screen (world y grows downwards like screen y).
    static constexpr float kGravity = 10.0f;

  private:
    std::unique_ptr<b2World> world_;
    b2Body* groundBody_ = nullptr;
};

}  // namespace kalvorin
