// The two-part L pieces: a square hung on the slider with a bar welded to its right side
// (HufRechts) or its left side (HufLinks). The bar is made after the square, so in the world's
// newest-first body list it stands before it.

#include "levels/level_geometry.h"
#include "levels/level_model.h"
#include "levels/piece_catalogue.h"

namespace kalvorin {

namespace {

// Spawn offsets of the two parts' centres from the base block's centre, unscaled px: the outer
// part 430 px left, the inner one 330 px; the bar hangs 20 px lower than the square, so their
// bottom edges are flush.
constexpr double kOuterLeft = 430;
constexpr double kInnerLeft = 330;
constexpr double kSquareAbove = 480;
constexpr double kBarAbove = 460;

}  // namespace

void LevelModel::addNewHufRechts() {
    hangLPiece(PieceKind::HufRechts);
}

void LevelModel::addNewHufLinks() {
    hangLPiece(PieceKind::HufLinks);
}

void LevelModel::hangLPiece(PieceKind kind) {
    const bool barOnRight = kind == PieceKind::HufRechts;
    const double squareLeft = barOnRight ? kOuterLeft : kInnerLeft;
    const double barLeft = barOnRight ? kInnerLeft : kOuterLeft;
    const std::string name(pieceKindName(kind));

    const PieceShape& square = lPieceSquareShape();
    newestPiece_ = createPieceAt(square, squareLeft, kSquareAbove, name + ".square");
    hangOnSlider(newestPiece_, kSliderLimit, square.initialMotorSpeed);

    const PieceShape& bar = lPieceBarShape();
    newestBar_ = createPieceAt(bar, barLeft, kBarAbove, name + ".bar");

    weldBarToSquare();
    pieceHung.emit({{newestPiece_, &square}, {newestBar_, &bar}});
}

}  // namespace kalvorin
