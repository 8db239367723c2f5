#pragma once

#include <array>
#include <optional>
#include <string>
#include <variant>
#include <vector>

#include "game/level_count.h"
#include "levels/defs/piece_kind.h"

namespace kalvorin {

// While the drop count lies in [first, last] (both inclusive), the whole level view sinks by
// pixelsPerFrame screen pixels on every frame.
struct DriftRange {
    int first = 0;
    int last = 0;
    double pixelsPerFrame = 0;
};

// From drop count firstCount on (until the next tier), the slider's motor turns back at the band's
// right edge with -leftward and at its left edge with +rightward, in metres per second.
struct SweepTier {
    int firstCount = 0;
    double leftward = 0;
    double rightward = 0;
};

// Stands for the level-selection grid where a row leads to no further level.
struct LevelGrid {
    friend bool operator==(LevelGrid, LevelGrid) = default;
};

// Where the result panel's forward button leads: a level number or the grid.
using NextLevel = std::variant<int, LevelGrid>;

// Level 1's two instruction pictures, shown one after the other.
struct InstructionPages {
    std::string first;
    std::string second;
};

// Level 10's motor-driven bar. The hub sits centreOffsetX unscaled pixels right of the screen's
// vertical centre line, at half the screen's height; the three lengths are multiplied by the
// scale factor.
struct Rotor {
    double centreOffsetX = 0;
    double hubRadius = 0;
    double barLength = 0;
    double barThickness = 0;
    int barCount = 0;
    double motorSpeed = 0;  // radians per second
    std::string picture;    // library clip, scaled by the scale factor
};

// Level 40's picture laid over the result panel after every win.
struct FinishOverlay {
    std::string picture;
};

// What one level does differently from every other; everything else is the level screen's.
// Fields in the order in which the rows write them.
struct LevelDefinition {
    int levelNumber = 0;
    int dropsRequired = 0;
    PieceKind firstPiece = PieceKind::Box;
    std::vector<PieceKind> pieceSequence;  // entry k-1: the kind hung after the drop that makes k
    int scoreConstant = 0;                 // K in points = round(K / seconds) + random part
    std::array<int, 3> starThresholds{};   // a star for points strictly above each
    int freezeIndex = 0;                   // newest-first body place that freezes once asleep
    std::vector<DriftRange> cameraDrift;   // ordered, never overlapping
    std::vector<SweepTier> sweepSpeeds;  // first tier from count 0, later tiers from larger counts
    int plankSpawnOffset = 330;          // unscaled px left of the base block, for planks only
    double boxSmallSliderLimit = 56;     // metres either way, for BoxSmall sliders only
    NextLevel nextLevel;
    std::optional<InstructionPages> instructionPages;
    std::optional<Rotor> rotor;
    std::optional<FinishOverlay> finishOverlay;
};

}  // namespace kalvorin
