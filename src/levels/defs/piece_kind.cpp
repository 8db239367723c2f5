/*
 * Maps piece kinds to their names and back. The switch is the single list of spellings: the
 * reverse lookup compares against its results, so the two directions cannot disagree.
 */
#include "levels/defs/piece_kind.h"

namespace kalvorin {

std::string_view pieceKindName(PieceKind kind) {
    switch (kind) {
        case PieceKind::Box:
            return "Box";
        case PieceKind::BoxLong:
            return "BoxLong";
        case PieceKind::BoxLongBreit:
            return "BoxLongBreit";
        case PieceKind::BoxSmall:
            return "BoxSmall";
        case PieceKind::Triangle:
            return "Triangle";
        case PieceKind::TriangleGespiegelt:
            return "TriangleGespiegelt";
        case PieceKind::SmallCircle:
            return "SmallCircle";
        case PieceKind::HufRechts:
            return "HufRechts";
        case PieceKind::HufLinks:
            return "HufLinks";
    }
    return "?";  // only for a value cast from outside the enumeration
}

std::optional<PieceKind> pieceKindFromName(std::string_view name) {
    // Only kinds listed in kAllPieceKinds can be found, so a new kind needs an entry there as well
    // as a case above.
    for (PieceKind kind : kAllPieceKinds) {
        if (pieceKindName(kind) == name) return kind;
    }
    return std::nullopt;
}

}  // namespace kalvorin
