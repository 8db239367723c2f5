// Putting pieces on the slider: the adders, the body factories and the slider joint.

#include "levels/LevelView.h"
#include "levels/body_pictures.h"
#include "levels/physics_container.h"
#include "levels/piece_catalogue.h"
#include "levels/piece_texture.h"
#include "levels/polygon_check.h"
#include "runtime/context.h"
#include "runtime/device.h"

namespace kalvorin {

namespace {

// Every piece shows at one place on the screen: this far left of and above the base block's
// centre (times the scale factor), whatever the camera drift has done since.
constexpr double kSpawnLeft = 330;
constexpr double kSpawnAbove = 480;

}  // namespace

void LevelView::addNewBox() {
    hangPiece(pieceShapeOf(PieceKind::Box), PieceKind::Box);
}
void LevelView::addNewBoxLong() {
    hangPiece(pieceShapeOf(PieceKind::BoxLong), PieceKind::BoxLong);
}
void LevelView::addNewBoxLongBreit() {
    hangPiece(pieceShapeOf(PieceKind::BoxLongBreit), PieceKind::BoxLongBreit);
}
void LevelView::addNewBoxSmall() {
    hangPiece(pieceShapeOf(PieceKind::BoxSmall), PieceKind::BoxSmall);
}
void LevelView::addNewTriangle() {
    hangPiece(pieceShapeOf(PieceKind::Triangle), PieceKind::Triangle);
}
void LevelView::addNewTriangleGespiegelt() {
    hangPiece(pieceShapeOf(PieceKind::TriangleGespiegelt), PieceKind::TriangleGespiegelt);
}
void LevelView::addNewSmallCircle() {
    hangPiece(pieceShapeOf(PieceKind::SmallCircle), PieceKind::SmallCircle);
}

void LevelView::addPiece(PieceKind kind) {
    switch (kind) {
        case PieceKind::Box:
            return addNewBox();
        case PieceKind::BoxLong:
            return addNewBoxLong();
        case PieceKind::BoxLongBreit:
            return addNewBoxLongBreit();
        case PieceKind::BoxSmall:
            return addNewBoxSmall();
        case PieceKind::Triangle:
            return addNewTriangle();
        case PieceKind::TriangleGespiegelt:
            return addNewTriangleGespiegelt();
        case PieceKind::SmallCircle:
            return addNewSmallCircle();
        case PieceKind::HufRechts:
            return addNewHufRechts();
        case PieceKind::HufLinks:
            return addNewHufLinks();
    }
}

void LevelView::hangPiece(const PieceShape& shape, PieceKind kind) {
    // Raised above everything in the play area, so the new piece draws over the backdrop, the
    // base block and the lamp.
    worldUIContainer->addChild(container);

    const double left = kind == PieceKind::BoxLongBreit ? def_->plankSpawnOffset : kSpawnLeft;
    model_.box12 = createPieceAt(shape, left, kSpawnAbove);
    tagOf(model_.box12)->kind = std::string(pieceKindName(kind));

    const double limit = kind == PieceKind::BoxSmall ? def_->boxSmallSliderLimit : kSliderLimit;
    hangOnSlider(model_.box12, limit, shape.initialMotorSpeed);
    bindDrop();
}

b2Body* LevelView::createPieceAt(const PieceShape& shape, double left, double above) {
    const double s = curScaleFactor;
    rt::BitmapPtr& texture =
        pieceTextures_[{shape.clip, shape.textureWidth, shape.textureHeight, s}];
    if (!texture) texture = pieceTexture(shape.clip, shape.textureWidth, shape.textureHeight, s);
    const double x = _smallbox10->x - left * s;
    const double y = _smallbox10->y - above * s - scrollOffset();
    if (shape.isCircle()) return createCircleBody(x, y, shape.radius * s, texture);
    std::vector<rt::Point> scaled;
    for (const rt::Point& v : shape.vertices) scaled.push_back({v.x * s, v.y * s});
    return createBody(x, y, scaled, texture);
}

void LevelView::hangOnSlider(b2Body* piece, double limit, double motorSpeed) {
    model_.hangOnSlider(piece, scrollOffset(), limit, motorSpeed,
                        sliderMotorForceFor(ctx.device->screenDpi));
}

void LevelView::bindDrop() {
    drop->click.add(scope, this, &LevelView::removeJoint);
}

b2Body* LevelView::makePieceBody(double x, double y, const b2Shape& shape, rt::DisplayPtr picture) {
    container->addChild(picture);
    b2Body* body = model_.createPieceBody(x, y, shape, std::move(picture));
    ++numEnterPoints;
    return body;
}

b2Body* LevelView::createBody(double x, double y, const std::vector<rt::Point>& vertices,
                              rt::BitmapPtr texture) {
    std::vector<rt::Point> metres;
    std::vector<b2Vec2> points;
    for (const rt::Point& v : vertices) {
        metres.push_back({v.x / PixelsInMeter, v.y / PixelsInMeter});
        points.emplace_back(float(metres.back().x), float(metres.back().y));
    }
    auto picture = std::make_shared<userData>(metres, std::move(texture));
    return makePieceBody(x, y, polygonOf(points), std::move(picture));
}

b2Body* LevelView::createCircleBody(double x, double y, double radius, rt::BitmapPtr texture) {
    b2CircleShape circle;
    circle.m_radius = float(radius / PixelsInMeter);
    auto picture = std::make_shared<userData2Circle>(0, 0, radius, std::move(texture));
    return makePieceBody(x, y, circle, std::move(picture));
}

}  // namespace kalvorin
