// The rotating bar of level 10: a dynamic hub with bars, turned about a point fixed in the world
// by a strong motor.

#include <cmath>

#include "levels/level_geometry.h"
#include "levels/level_model.h"
#include "levels/polygon_check.h"

namespace kalvorin {

namespace {
constexpr float kRotorDensity = 1;
constexpr float kRotorMaxTorque = 50000;
}  // namespace

void LevelModel::createRotor(double x, double y, double hubRadius, double barLength,
                             double barThickness, int barCount, double motorSpeed) {
    // One fixture definition for hub and bars; friction stays the engine's default.
    b2FixtureDef fixture;
    fixture.density = kRotorDensity;
    fixture.restitution = 0;

    b2BodyDef def;
    def.type = b2_dynamicBody;
    def.position.Set(float(x / PixelsInMeter), float(y / PixelsInMeter));
    def.userData.pointer = reinterpret_cast<uintptr_t>(tag("rotor"));
    rotor_ = world_->CreateBody(&def);

    b2CircleShape hub;
    hub.m_radius = float(hubRadius / PixelsInMeter);
    fixture.shape = &hub;
    rotor_->CreateFixture(&fixture);

    for (int i = 0; i < barCount; ++i) {
        const double a = 2 * M_PI * i / barCount;
        const b2Vec2 centre(float(hubRadius * std::cos(a) / PixelsInMeter),
                            float(hubRadius * std::sin(a) / PixelsInMeter));
        const b2PolygonShape bar =
            boxOf(float(barLength / (2 * PixelsInMeter)), float(barThickness / (2 * PixelsInMeter)),
                  centre, float(a));
        fixture.shape = &bar;
        rotor_->CreateFixture(&fixture);
    }

    // The motor drives the ground body's speed relative to the rotor; with the ground fixed the
    // rotor's angle falls, which turns it counter-clockwise on the screen.
    b2RevoluteJointDef joint;
    joint.bodyA = rotor_;
    joint.bodyB = groundBody();
    joint.localAnchorA.Set(0, 0);
    joint.localAnchorB.Set(float(x / PixelsInMeter), float(y / PixelsInMeter));
    joint.enableMotor = true;
    joint.maxMotorTorque = kRotorMaxTorque;
    joint.motorSpeed = float(motorSpeed);
    world_->CreateJoint(&joint);
}

}  // namespace kalvorin
