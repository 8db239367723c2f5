#pragma once
// What every single-body piece kind looks like: its library clip, its outline in unscaled pixels
// about the body's origin (or its radius), and the size of the bitmap its clip is drawn into.

#include <vector>

#include "levels/defs/piece_kind.h"
#include "runtime/geometry.h"

namespace kalvorin {

struct PieceShape {
    const char* clip;
    // Outline vertices in the order the physics engine gets them (clockwise on screen); empty for
    // the circle.
    std::vector<rt::Point> vertices;
    double radius = 0;  // circles only
    double textureWidth;
    double textureHeight;
    // The speed the slider joint is made with; the frame loop replaces it before the next step.
    double initialMotorSpeed;

    bool isCircle() const { return vertices.empty(); }
};

// The shape's outline at that scale, px.
std::vector<rt::Point> scaledOutline(const PieceShape& shape, double scale);

// The shape of a single-body kind. The L pieces are two bodies and have their own adders.
const PieceShape& pieceShapeOf(PieceKind kind);

// The square and the bar of an L piece.
const PieceShape& lPieceSquareShape();
const PieceShape& lPieceBarShape();

}  // namespace kalvorin
