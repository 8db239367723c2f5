// Putting pieces on the slider: the adders, where a new piece hangs, and the slider's reach.

#include "levels/level_geometry.h"
#include "levels/level_model.h"
#include "levels/piece_catalogue.h"

namespace kalvorin {

namespace {

// Every piece shows at one place on the screen: this far left of and above the base block's
// centre (times the scale factor), whatever the camera drift has done since.
constexpr double kSpawnLeft = 330;
constexpr double kSpawnAbove = 480;

}  // namespace

void LevelModel::addNewBox() {
    hangPiece(PieceKind::Box);
}
void LevelModel::addNewBoxLong() {
    hangPiece(PieceKind::BoxLong);
}
void LevelModel::addNewBoxLongBreit() {
    hangPiece(PieceKind::BoxLongBreit);
}
void LevelModel::addNewBoxSmall() {
    hangPiece(PieceKind::BoxSmall);
}
void LevelModel::addNewTriangle() {
    hangPiece(PieceKind::Triangle);
}
void LevelModel::addNewTriangleGespiegelt() {
    hangPiece(PieceKind::TriangleGespiegelt);
}
void LevelModel::addNewSmallCircle() {
    hangPiece(PieceKind::SmallCircle);
}

void LevelModel::addPiece(PieceKind kind) {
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

void LevelModel::hangPiece(PieceKind kind) {
    const PieceShape& shape = pieceShapeOf(kind);
    const double left = kind == PieceKind::BoxLongBreit ? def_->plankSpawnOffset : kSpawnLeft;
    newestPiece_ = createPieceAt(shape, left, kSpawnAbove, std::string(pieceKindName(kind)));

    const double limit = kind == PieceKind::BoxSmall ? def_->boxSmallSliderLimit : kSliderLimit;
    hangOnSlider(newestPiece_, limit, shape.initialMotorSpeed);
    pieceHung.emit({{newestPiece_, &shape}});
}

b2Body* LevelModel::createPieceAt(const PieceShape& shape, double left, double above,
                                  std::string kind) {
    const double s = layout_.scale;
    const double x = baseBlockCentre().x - left * s;
    const double y = baseBlockCentre().y - above * s - scrollOffset_;
    if (shape.isCircle()) return createCircleBody(x, y, shape.radius * s, std::move(kind));
    return createBody(x, y, scaledOutline(shape, s), std::move(kind));
}

}  // namespace kalvorin
