/*
 * Turns the row texts into a table indexed by level number. The shared instance gathers the six
 * sets into one list and passes it to fromRows, which parses each text, files it under its number
 * and then packs the results in ascending order. Lookup by number depends on that packing: level n
 * sits at index n - 1.
 */
#include "levels/defs/level_table.h"

#include <optional>
#include <stdexcept>
#include <string>

#include "levels/defs/level_row_parser.h"
#include "levels/defs/level_rows.h"

namespace kalvorin {

const LevelTable& LevelTable::instance() {
    // Built once, even if several threads make the first call. If a row throws, the static stays
    // uninitialised and the next call builds again.
    static const LevelTable table = [] {
        std::vector<std::string_view> rows;
        for (const auto set :
             {level_rows::levels01To02(), level_rows::levels03To10(), level_rows::levels11To18(),
              level_rows::levels19To26(), level_rows::levels27To34(), level_rows::levels35To40()}) {
            rows.insert(rows.end(), set.begin(), set.end());
        }
        return fromRows(rows);
    }();
    return table;
}

LevelTable LevelTable::fromRows(std::span<const std::string_view> rowTexts) {
    // An empty slot marks a number not yet seen, which lets one array reveal both duplicates and
    // gaps whatever the order of the texts.
    std::vector<std::optional<LevelDefinition>> byNumber(kLevelCount);
    for (const auto text : rowTexts) {
        LevelDefinition def = parseLevelRow(text);
        auto& slot = byNumber[def.levelNumber - 1];
        if (slot) {
            throw LevelRowError("level " + std::to_string(def.levelNumber) +
                                " has more than one row");
        }
        slot = std::move(def);
    }
    std::vector<LevelDefinition> rows;
    rows.reserve(kLevelCount);
    for (int number = 1; number <= kLevelCount; ++number) {
        auto& slot = byNumber[number - 1];
        // The lowest missing number is the one reported. Past this check the slot holds a value,
        // so it can be dereferenced.
        if (!slot) throw LevelRowError("level " + std::to_string(number) + " has no row");
        rows.push_back(std::move(*slot));
    }
    return LevelTable(std::move(rows));
}

const LevelDefinition& LevelTable::row(int levelNumber) const {
    if (levelNumber < 1 || levelNumber > kLevelCount) {
        throw std::out_of_range("there is no level " + std::to_string(levelNumber) +
                                "; levels run from 1 to " + std::to_string(kLevelCount));
    }
    return rows_[levelNumber - 1];
}

}  // namespace kalvorin
