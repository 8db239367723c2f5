/*
 * Holds a constant shape for each single-body piece kind and for the two parts of an L piece, and
 * hands them out by reference. Outlines are kept unscaled, with y growing downward; scaledOutline
 * gives a caller its own scaled copy.
 */
#include "levels/piece_catalogue.h"

#include <stdexcept>

namespace kalvorin {

namespace {

// The box textures are a pixel lower than their bodies: that is how their art was cut.
const PieceShape kBox{"smallbox12", {{-50, -50}, {50, -50}, {50, 50}, {-50, 50}}, 0, 100, 99, 6};
const PieceShape kBoxLong{
    "box4langgold2", {{-100, -50}, {100, -50}, {100, 50}, {-100, 50}}, 0, 200, 99, 4};
// The plank runs from -138 to 137, so its middle lies half a pixel left of its origin.
const PieceShape kBoxLongBreit{
    "brett2lang2", {{-138, -28}, {137, -28}, {137, 28}, {-138, 28}}, 0, 275, 56, 4};
const PieceShape kBoxSmall{
    "smallbox1_small", {{-18, -18}, {18, -18}, {18, 18}, {-18, 18}}, 0, 36, 36, 4};
// The apex (0, -40) is at the top; the other triangle has its apex at the bottom, at (0, 40).
const PieceShape kTriangle{"triangle42", {{40, 40}, {-40, 40}, {0, -40}}, 0, 80, 80, 4};
const PieceShape kTriangleGespiegelt{
    "triangle42gedreht", {{40, -40}, {0, 40}, {-40, -40}}, 0, 80, 80, 4};
// The empty outline is what makes isCircle() true; radius 18 matches the 36 pixel texture.
const PieceShape kSmallCircle{"smallcircle52", {}, 18, 36, 36, 4};

// A copy of kBox, which has to stay defined above it: constants in one source file are initialised
// in order.
const PieceShape kLSquare = kBox;
const PieceShape kLBar{"verbindung1", {{-50, -30}, {50, -30}, {50, 30}, {-50, 30}}, 0, 100, 60, 6};

}  // namespace

std::vector<rt::Point> scaledOutline(const PieceShape& shape, double scale) {
    std::vector<rt::Point> scaled;
    scaled.reserve(shape.vertices.size());
    for (const rt::Point& v : shape.vertices) scaled.push_back({v.x * scale, v.y * scale});
    return scaled;
}

// The reference stays valid for the whole run, so hangPiece can pass the shape's address on to
// listeners.
const PieceShape& pieceShapeOf(PieceKind kind) {
    switch (kind) {
        case PieceKind::Box:
            return kBox;
        case PieceKind::BoxLong:
            return kBoxLong;
        case PieceKind::BoxLongBreit:
            return kBoxLongBreit;
        case PieceKind::BoxSmall:
            return kBoxSmall;
        case PieceKind::Triangle:
            return kTriangle;
        case PieceKind::TriangleGespiegelt:
            return kTriangleGespiegelt;
        case PieceKind::SmallCircle:
            return kSmallCircle;
        case PieceKind::HufRechts:
        case PieceKind::HufLinks:
            break;
    }
    throw std::invalid_argument("an L piece is two bodies and has no single shape");
}

const PieceShape& lPieceSquareShape() {
    return kLSquare;
}
const PieceShape& lPieceBarShape() {
    return kLBar;
}

}  // namespace kalvorin
