// The level's bodies and joints: the ground strip, the base block, the pieces, the slider and the
// weld of an L piece's two parts, and the level built from them.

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

void LevelModel::build() {
    createGroundStrip();
    if (def_->rotor) {
        const Rotor& r = *def_->rotor;
        const double s = layout_.scale;
        const rt::Point centre = rotorCentre();
        createRotor(centre.x, centre.y, r.hubRadius * s, r.barLength * s, r.barThickness * s,
                    r.barCount, r.motorSpeed);
    }
    createBaseBlock();
}

void LevelModel::hangFirstPiece() {
    addPiece(def_->firstPiece);
}

rt::Point LevelModel::rotorCentre() const {
    const double offsetX = def_->rotor ? def_->rotor->centreOffsetX : 0;
    return {layout_.screenHalfWidth + offsetX, layout_.screenHeight / 2.0};
}

void LevelModel::createGroundStrip() {
    groundBody()->GetUserData().pointer = reinterpret_cast<uintptr_t>(tag("worldGround"));

    const b2PolygonShape strip = boxOf(float(2.0 * layout_.screenHalfWidth / PixelsInMeter),
                                       float(kGroundStripHeight / PixelsInMeter));
    groundStrip_ =
        bodyWithOneFixture(b2_staticBody, b2Vec2(1.0f, float(layout_.screenHeight) / PixelsInMeter),
                           tag("groundStrip"), strip, 1, 1);
}

rt::Point LevelModel::baseBlockCentre() const {
    return {double(layout_.screenHalfWidth),
            layout_.screenHeight - kGroundStripHeight - kBaseBlockHeight * layout_.scale / 2};
}

void LevelModel::createBaseBlock() {
    const rt::Point centre = baseBlockCentre();
    const double width = kBaseBlockWidth * layout_.scale;
    const double height = kBaseBlockHeight * layout_.scale;
    // Whole pixels: the body may lie up to a pixel from its picture.
    baseBlock_ = createStaticBox(static_cast<int>(centre.x), static_cast<int>(centre.y),
                                 static_cast<int>(width / 2), static_cast<int>(height / 2));
    tagOf(baseBlock_)->kind = "baseBlock";
}

b2Body* LevelModel::createStaticBox(int x, int y, int halfWidth, int halfHeight) {
    const b2PolygonShape box =
        boxOf(float(double(halfWidth) / PixelsInMeter), float(double(halfHeight) / PixelsInMeter));
    return bodyWithOneFixture(
        b2_staticBody, b2Vec2(float(double(x) / PixelsInMeter), float(double(y) / PixelsInMeter)),
        tag("staticBox"), box, kBaseDensity, kBaseFriction);
}

b2Body* LevelModel::createPieceBody(double x, double y, const b2Shape& shape, std::string kind) {
    ++piecesMade_;
    return bodyWithOneFixture(b2_dynamicBody,
                              b2Vec2(float(x / PixelsInMeter), float(y / PixelsInMeter)),
                              tag(std::move(kind)), shape, kPieceDensity, kPieceFriction);
}

b2Body* LevelModel::createBody(double x, double y, const std::vector<rt::Point>& vertices,
                               std::string kind) {
    std::vector<b2Vec2> points;
    for (const rt::Point& v : inMetres(vertices)) points.emplace_back(float(v.x), float(v.y));
    return createPieceBody(x, y, polygonOf(points), std::move(kind));
}

b2Body* LevelModel::createCircleBody(double x, double y, double radius, std::string kind) {
    b2CircleShape circle;
    circle.m_radius = float(radius / PixelsInMeter);
    return createPieceBody(x, y, circle, std::move(kind));
}

void LevelModel::hangOnSlider(b2Body* piece, double limit, double motorSpeed) {
    const b2Vec2 anchor(float(kSliderAnchorX / PixelsInMeter),
                        float((kSliderAnchorY - scrollOffset_) / PixelsInMeter));
    b2PrismaticJointDef def;
    def.Initialize(groundBody(), piece, anchor, kSliderAxis);
    def.lowerTranslation = float(-limit);
    def.upperTranslation = float(limit);
    def.enableLimit = true;
    def.enableMotor = true;
    def.maxMotorForce = float(layout_.sliderMotorForce);
    def.motorSpeed = float(motorSpeed);
    slider_ = static_cast<b2PrismaticJoint*>(world_->CreateJoint(&def));
}

void LevelModel::weldBarToSquare() {
    // The two parts never collide with each other.
    b2WeldJointDef weld;
    weld.Initialize(newestPiece_, newestBar_, newestPiece_->GetWorldCenter());
    world_->CreateJoint(&weld);
}

}  // namespace kalvorin
