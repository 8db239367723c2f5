#pragma once

#include <array>
#include <optional>
#include <string_view>

namespace kalvorin {

// The kinds of piece a level puts on the slider. Shapes, sizes and pictures belong to the piece
// adders; the rows only name the kind.
enum class PieceKind {
    Box,                 // 100 x 100 square
    BoxLong,             // 200 x 100
    BoxLongBreit,        // 275 x 56 plank, put on at the row's plank offset
    BoxSmall,            // 36 x 36, on a slider limited by the row's boxSmallSliderLimit
    Triangle,            // apex up
    TriangleGespiegelt,  // apex down
    SmallCircle,         // radius 18
    HufRechts,           // square with a bar welded to its right side: two bodies
    HufLinks,            // square with a bar welded to its left side: two bodies
};

inline constexpr std::array kAllPieceKinds = {
    PieceKind::Box,         PieceKind::BoxLong,   PieceKind::BoxLongBreit,
    PieceKind::BoxSmall,    PieceKind::Triangle,  PieceKind::TriangleGespiegelt,
    PieceKind::SmallCircle, PieceKind::HufRechts, PieceKind::HufLinks,
};

// The kind's name as the rows and the headless runner's state report write it ("BoxLongBreit").
std::string_view pieceKindName(PieceKind kind);

// The kind of that exact name (case-sensitive), or nothing.
std::optional<PieceKind> pieceKindFromName(std::string_view name);

// L pieces are two bodies (square, then bar), so they take two places in the newest-first body
// count.
constexpr bool isLPiece(PieceKind kind) {
    return kind == PieceKind::HufRechts || kind == PieceKind::HufLinks;
}

}  // namespace kalvorin
