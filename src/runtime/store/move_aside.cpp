/*
 * Renames a file to a free backup name beside it, then moves its companion files to names that
 * match. Candidates are first screened by taken(), but the rename itself refuses to replace
 * anything, so a name that appears in between only leads to the next attempt. The main file goes
 * first, since the companions' new names derive from the backup name it was given.
 */
#include "runtime/store/move_aside.h"

#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cstring>
#include <ctime>

namespace rt {
namespace {

constexpr std::array<const char*, 3> kCompanions = {"-journal", "-wal", "-shm"};

// Local time to the second, so two backups within one second get the same stamp and need the
// numbered suffix.
std::string stamp(std::chrono::system_clock::time_point now) {
    const std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    std::tm local{};
    localtime_r(&seconds, &local);
    char text[32];
    std::strftime(text, sizeof text, "%Y%m%d-%H%M%S", &local);
    return text;
}

// Appends to the whole name: "a.db" becomes "a.db-wal", with the extension kept.
std::filesystem::path withSuffix(const std::filesystem::path& path, const char* suffix) {
    return std::filesystem::path(path.native() + suffix);
}

// Renames without ever replacing the target: EEXIST when it is taken.
int renameNoReplace(const std::filesystem::path& from, const std::filesystem::path& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0) return 0;
    if (errno != EINVAL && errno != ENOSYS) return errno;
    // A file system without RENAME_NOREPLACE: a hard link cannot replace either.
    if (link(from.c_str(), to.c_str()) == 0) {
        unlink(from.c_str());
        return 0;
    }
    return errno;
}

// A candidate is free only if its companion names are free too, otherwise the later companion
// moves would collide. symlink_status() does not follow links, so a dangling link counts as taken.
bool taken(const std::filesystem::path& candidate) {
    std::error_code ignored;
    if (std::filesystem::exists(std::filesystem::symlink_status(candidate, ignored))) return true;
    for (const char* companion : kCompanions) {
        if (std::filesystem::exists(
                std::filesystem::symlink_status(withSuffix(candidate, companion), ignored))) {
            return true;
        }
    }
    return false;
}

}  // namespace

MoveAsideResult moveAside(const std::filesystem::path& file,
                          std::chrono::system_clock::time_point now) {
    const std::string base = file.native() + ".damaged-" + stamp(now);
    MoveAsideResult result;
    for (int attempt = 1; attempt <= 1000 && result.backup.empty(); ++attempt) {
        // With stamp T, "a.db" tries "a.db.damaged-T", then "a.db.damaged-T-2", up to "-1000".
        const std::filesystem::path candidate =
            attempt == 1 ? base : base + "-" + std::to_string(attempt);
        if (taken(candidate)) continue;
        const int error = renameNoReplace(file, candidate);
        if (error == EEXIST) continue;
        // Any error other than a taken name, such as a missing source, ends the attempt with
        // `backup` empty.
        if (error != 0) {
            result.error = std::strerror(error);
            return result;
        }
        result.backup = candidate;
    }
    if (result.backup.empty()) {
        result.error = "no free backup name";
        return result;
    }
    for (const char* companion : kCompanions) {
        const std::filesystem::path from = withSuffix(file, companion);
        std::error_code ignored;
        if (!std::filesystem::exists(std::filesystem::symlink_status(from, ignored))) continue;
        // A failure here does not undo the main move: the result then carries both `backup` and
        // `error`, and the remaining companions are still tried.
        if (const int error = renameNoReplace(from, withSuffix(result.backup, companion))) {
            result.error = std::string("cannot move ") + from.filename().string() + ": " +
                           std::strerror(error);
        }
    }
    return result;
}

}  // namespace rt
