#pragma once

#include <span>
#include <string_view>

namespace kalvorin::level_rows {

// The forty level rows, one file per level set. Each row is kept as text in the row notation that
// parseLevelRow reads (see level_row_parser.h), column for column as the level designs write it,
// rather than as C++ aggregates: a row of forty pieces stays one line that can be checked against
// its design by eye, runs of one kind stay runs, and defaults (plank offset aside, the BoxSmall
// slider limit, the next level) are written only where a level departs from them. The cost, a
// parser, is paid once at start-up, and a malformed row stops the game there with its text and
// column instead of playing wrongly.
std::span<const std::string_view> levels01To02();
std::span<const std::string_view> levels03To10();
std::span<const std::string_view> levels11To18();
std::span<const std::string_view> levels19To26();
std::span<const std::string_view> levels27To34();
std::span<const std::string_view> levels35To40();

}  // namespace kalvorin::level_rows
