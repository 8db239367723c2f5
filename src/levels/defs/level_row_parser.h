#pragma once

#include <stdexcept>
#include <string>
#include <string_view>

#include "levels/defs/level_definition.h"

namespace kalvorin {

// A level row that does not say what a row must say. The rows are constants of the program, so
// this is a programming error: it names the row and the column and is meant to stop the game at
// start-up, never to be recovered from.
class LevelRowError : public std::logic_error {
  public:
    explicit LevelRowError(const std::string& what) : std::logic_error(what) {}
};

// Reads one row written in the level-row notation, the eleven columns separated by "|":
//
//   levelNumber | dropsRequired | firstPiece | pieceSequence | scoreConstant | starThresholds |
//   freezeIndex | cameraDrift | sweepSpeeds | plankSpawnOffset | other fields
//
//   pieceSequence   "—" when empty, else entries "k: Kind" or runs "a–b: Kind" joined by commas,
//                   together covering 1 to dropsRequired - 1 in order
//   starThresholds  "t1 / t2 / t3"
//   cameraDrift     ranges "a–b: px" (or "a: px", a range of one) joined by semicolons
//   sweepSpeeds     "v" (one tier, v both ways) or tiers "count: left/right" joined by semicolons
//   other fields    "—", or "name: value" joined by semicolons, of
//                     instructionPages: picture1, picture2
//                     rotor: offset X, hub R, length L, thickness T, bars N, speed W, picture P
//                     finishOverlay: picture
//                     boxSmallSliderLimit: metres     (56 when absent)
//                     nextLevel: N | grid             (levelNumber + 1 when absent)
//
// Ranges use an en dash "–", an empty column an em dash "—". Beyond the notation it checks what
// the level screen relies on of a single row (a sequence of dropsRequired - 1 kinds, rising
// thresholds, ordered drift ranges from count 2 on, tiers from count 0 on, positive speeds).
// Throws LevelRowError on anything else.
LevelDefinition parseLevelRow(std::string_view row);

}  // namespace kalvorin
