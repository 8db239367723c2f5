#pragma once

#include <chrono>
#include <filesystem>
#include <string>

namespace rt {

struct MoveAsideResult {
    std::filesystem::path backup;  // where the file now is; empty when it could not be moved
    std::string error;             // why not
};

// Moves a damaged file out of the way, to "<name>.damaged-YYYYMMDD-HHMMSS" (local time) beside
// it, with "-2", "-3"... added when that name is taken: an existing backup is never replaced.
// SQLite's companion files ("-journal", "-wal", "-shm") move along under the backup's name, so
// that the backup stays whole and a fresh file at the old place does not pick them up.
MoveAsideResult moveAside(const std::filesystem::path& file,
                          std::chrono::system_clock::time_point now);

}  // namespace rt
