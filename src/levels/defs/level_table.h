#pragma once

#include <span>
#include <string_view>
#include <utility>
#include <vector>

#include "levels/defs/level_definition.h"

namespace kalvorin {

// The forty level rows, one per level number, read-only.
class LevelTable {
  public:
    // The game's table, read from the row files on first use. Call it once at start-up so that a
    // malformed row (LevelRowError) stops the game there rather than when its level is opened.
    static const LevelTable& instance();

    // A table of exactly one row for each level number from 1 to kLevelCount, in any order.
    // Throws LevelRowError on a malformed row, a number given twice or a number missing.
    static LevelTable fromRows(std::span<const std::string_view> rows);

    // The row of that level. Nothing asks for another number, so one outside 1 to kLevelCount is
    // a programming error: it throws std::out_of_range.
    const LevelDefinition& row(int levelNumber) const;

    // Every row, level 1 first.
    std::span<const LevelDefinition> rows() const { return rows_; }

  private:
    explicit LevelTable(std::vector<LevelDefinition> rows) : rows_(std::move(rows)) {}

    std::vector<LevelDefinition> rows_;
};

}  // namespace kalvorin
