/*
 * Works out per-user directories from the environment, then the home directory; an empty path
 * means nothing was found, and each caller passes it on.
 */
#include "runtime/store/store_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rt {
namespace {

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    // Reached when HOME is unset, empty or relative; the password database then supplies the
    // directory.
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path xdgBaseDirectory(const char* variable, const char* fallbackUnderHome) {
    if (const char* value = std::getenv(variable); value != nullptr && value[0] == '/')
        return value;
    if (const std::filesystem::path home = homeDirectory(); !home.empty())
        return home / fallbackUnderHome;
    return {};
}

std::filesystem::path defaultStorePath(std::string_view appName) {
    const std::filesystem::path dataHome = xdgBaseDirectory("XDG_DATA_HOME", ".local/share");
    // Without this check the result would be a path relative to the working directory.
    if (dataHome.empty()) return {};
    return dataHome / appName / "progress.db";
}

}  // namespace rt
