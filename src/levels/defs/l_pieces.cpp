// The two-part L pieces: a square hung on the slider with a bar welded to its right side
// (HufRechts) or its left side (HufLinks). The bar is made after the square, so in the world's
// newest-first body list it stands before it.

#include "levels/LevelView.h"
#include "levels/physics_container.h"
#include "levels/piece_catalogue.h"
#include "levels/piece_texture.h"

namespace kalvorin {

namespace {

// Spawn offsets of the two parts' centres from the base block's centre, unscaled px: the outer
// part 430 px left, the inner one 330 px; the bar hangs 20 px lower than the square, so their
// bottom edges are flush.
constexpr double kOuterLeft = 430;
constexpr double kInnerLeft = 330;
constexpr double kSquareAbove = 480;
constexpr double kBarAbove = 460;
constexpr double kSliderLimit = 56;

}  // namespace

void LevelView::addNewHufRechts() {
    hangLPiece(PieceKind::HufRechts);
}

void LevelView::addNewHufLinks() {
    hangLPiece(PieceKind::HufLinks);
}

void LevelView::hangLPiece(PieceKind kind) {
    const bool barOnRight = kind == PieceKind::HufRechts;
    const double s = curScaleFactor;
    const double squareLeft = barOnRight ? kOuterLeft : kInnerLeft;
    const double barLeft = barOnRight ? kInnerLeft : kOuterLeft;
    const std::string name(pieceKindName(kind));
    worldUIContainer->addChild(container);

    const PieceShape& square = lPieceSquareShape();
    std::vector<rt::Point> squareVertices;
    for (const rt::Point& v : square.vertices) squareVertices.push_back({v.x * s, v.y * s});
    box12 = createBody(_smallbox10->x - squareLeft * s,
                       _smallbox10->y - kSquareAbove * s - scrollOffset(), squareVertices,
                       pieceTexture(square.clip, square.textureWidth, square.textureHeight, s));
    tagOf(box12)->kind = name + ".square";
    prismaticJoint = makeSliderJoint(box12, kSliderLimit, square.initialMotorSpeed);

    const PieceShape& bar = lPieceBarShape();
    std::vector<rt::Point> barVertices;
    for (const rt::Point& v : bar.vertices) barVertices.push_back({v.x * s, v.y * s});
    box13 =
        createBody(_smallbox10->x - barLeft * s, _smallbox10->y - kBarAbove * s - scrollOffset(),
                   barVertices, pieceTexture(bar.clip, bar.textureWidth, bar.textureHeight, s));
    tagOf(box13)->kind = name + ".bar";

    // Welded at the square's centre; the two parts never collide with each other.
    b2WeldJointDef weld;
    weld.Initialize(box12, box13, box12->GetWorldCenter());
    _world->CreateJoint(&weld);

    bindDrop();
}

}  // namespace kalvorin
