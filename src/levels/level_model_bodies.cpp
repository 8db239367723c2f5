// The level's bodies and joints: the ground strip, the base block, the pieces, the slider and the
// weld of an L piece's two parts.

#include "levels/level_geometry.h"
#include "levels/level_model.h"
#include "levels/polygon_check.h"

namespace kalvorin {

namespace {

// The slider hangs from this point, px, on a horizontal axis. Its height goes up with the scroll
// offset, as the spawn height does, so the anchor always lies on the hanging piece's line: an
// anchor left where it was before the camera drift would hang the piece on a long lever arm
// below it, which sweeps it faster than its tier and, after a long drift, throws it out of the
// level.
constexpr double kSliderAnchorX = 255;
constexpr double kSliderAnchorY = 150;
const b2Vec2 kSliderAxis(1.0f, 0.0f);

constexpr float kPieceDensity = 20;
constexpr float kPieceFriction = 1;
constexpr float kBaseDensity = 11;
constexpr float kBaseFriction = 0.3f;

}  // namespace

b2Body* LevelModel::bodyWithOneFixture(b2BodyType type, b2Vec2 position, BodyTag* bodyTag,
                                       const b2Shape& shape, float density, float friction) {
    b2BodyDef def;
    def.type = type;
    def.position = position;
    def.userData.pointer = reinterpret_cast<uintptr_t>(bodyTag);
    b2Body* body = world_->CreateBody(&def);
    b2FixtureDef fixture;
    fixture.shape = &shape;
    fixture.density = density;
    fixture.friction = friction;
    fixture.restitution = 0;
    body->CreateFixture(&fixture);
    return body;
}

void LevelModel::createGroundStrip(int screenHalfWidth, int screenHeight, double stripHeight) {
    groundBody()->GetUserData().pointer = reinterpret_cast<uintptr_t>(tag("worldGround", nullptr));

    const b2PolygonShape strip =
        boxOf(float(2.0 * screenHalfWidth / PixelsInMeter), float(stripHeight / PixelsInMeter));
    _groundBody =
        bodyWithOneFixture(b2_staticBody, b2Vec2(1.0f, float(screenHeight) / PixelsInMeter),
                           tag("groundStrip", nullptr), strip, 1, 1);
}

b2Body* LevelModel::createStaticBox(int x, int y, int halfWidth, int halfHeight) {
    const b2PolygonShape box =
        boxOf(float(double(halfWidth) / PixelsInMeter), float(double(halfHeight) / PixelsInMeter));
    return bodyWithOneFixture(
        b2_staticBody, b2Vec2(float(double(x) / PixelsInMeter), float(double(y) / PixelsInMeter)),
        tag("staticBox", nullptr), box, kBaseDensity, kBaseFriction);
}

b2Body* LevelModel::createPieceBody(double x, double y, const b2Shape& shape,
                                    rt::DisplayPtr picture) {
    return bodyWithOneFixture(
        b2_dynamicBody, b2Vec2(float(x / PixelsInMeter), float(y / PixelsInMeter)),
        tag("piece", std::move(picture)), shape, kPieceDensity, kPieceFriction);
}

void LevelModel::hangOnSlider(b2Body* piece, double scrollOffset, double limit, double motorSpeed,
                              double maxMotorForce) {
    const b2Vec2 anchor(float(kSliderAnchorX / PixelsInMeter),
                        float((kSliderAnchorY - scrollOffset) / PixelsInMeter));
    b2PrismaticJointDef def;
    def.Initialize(groundBody(), piece, anchor, kSliderAxis);
    def.lowerTranslation = float(-limit);
    def.upperTranslation = float(limit);
    def.enableLimit = true;
    def.enableMotor = true;
    def.maxMotorForce = float(maxMotorForce);
    def.motorSpeed = float(motorSpeed);
    prismaticJoint = static_cast<b2PrismaticJoint*>(world_->CreateJoint(&def));
}

void LevelModel::weldBarToSquare() {
    // The two parts never collide with each other.
    b2WeldJointDef weld;
    weld.Initialize(box12, box13, box12->GetWorldCenter());
    world_->CreateJoint(&weld);
}

}  // namespace kalvorin
