#pragma once

#include <chrono>
#include <cstdint>
#include <filesystem>
#include <iosfwd>
#include <string>

namespace rt {

// What the rating prompt remembers across runs. Kept in a small file of its own, apart from
// the progress store, so that the game's progress holds only the game's keys.
struct RatingCounts {
    enum class Answer { None, Yes, No, Later };

    std::int64_t launches = 0;
    std::int64_t significantEvents = 0;
    Answer answer = Answer::None;
    // When "later" was answered, in seconds since the epoch.
    std::int64_t laterAnsweredAt = 0;
};

// Reads the counts; a missing file gives zero counts silently, a damaged line is told in one
// line and ignored.
RatingCounts readRatingCounts(const std::filesystem::path& file, std::ostream& diagnostics);

// Replaces the file as a whole (written beside it, synced, then renamed over it), so that a
// crash leaves either the old counts or the new ones. Empty on success, else the reason.
std::string writeRatingCounts(const std::filesystem::path& file, const RatingCounts& counts);

}  // namespace rt
