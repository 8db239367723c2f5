#include "runtime/store/store_path.h"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>

namespace rt {
namespace {

std::filesystem::path homeDirectory() {
    if (const char* home = std::getenv("HOME"); home != nullptr && home[0] == '/') return home;
    if (const passwd* entry = getpwuid(getuid()); entry != nullptr && entry->pw_dir != nullptr) {
        return entry->pw_dir;
    }
    return {};
}

}  // namespace

std::filesystem::path defaultStorePath(std::string_view appName) {
    std::filesystem::path dataHome;
    if (const char* xdg = std::getenv("XDG_DATA_HOME"); xdg != nullptr && xdg[0] == '/') {
        dataHome = xdg;
    } else if (const std::filesystem::path home = homeDirectory(); !home.empty()) {
        dataHome = home / ".local" / "share";
    } else {
        return {};
    }
    return dataHome / appName / "progress.db";
}

}  // namespace rt
