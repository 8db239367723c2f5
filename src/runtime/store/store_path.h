#pragma once

#include <filesystem>
#include <string_view>

namespace rt {

// Where an application keeps its progress store when no path is given:
// $XDG_DATA_HOME/<appName>/progress.db, or ~/.local/share/<appName>/progress.db when
// XDG_DATA_HOME is unset, empty or not absolute (as the XDG base directory rules ask).
// Empty when there is no home directory either.
std::filesystem::path defaultStorePath(std::string_view appName);

// An XDG base directory: the variable's value when it is an absolute path, else the fallback
// under the home directory (".local/share", ".local/state" ...). Empty without a home directory.
std::filesystem::path xdgBaseDirectory(const char* variable, const char* fallbackUnderHome);

}  // namespace rt
