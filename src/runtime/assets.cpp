/*
 * Settles on one asset directory, at its first use, and builds the paths of pictures, clips and
 * sounds from it. The directory comes from KALVORIN_ASSETS or from a search near the executable,
 * and setAssetDir can replace it later. The font families are cached together with the directory
 * they came from, so they follow such a change.
 */
#include "runtime/assets.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <vector>

#include "runtime/picture.h"

namespace rt {

namespace {

namespace fs = std::filesystem;

// An asset directory holds at least the pictures.
bool holdsAssets(const fs::path& dir) {
    std::error_code ec;
    // The error code overload returns false for a missing or unreadable path instead of throwing.
    return fs::is_directory(dir / "pictures", ec);
}

fs::path ownExecutableDir() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

// Where the assets lie relative to the program: installed under its prefix, or beside it in the
// build tree (which links the source tree's assets there), or one level up (the benchmarks).
std::vector<fs::path> candidatesNear(const fs::path& exeDir) {
    // Without a known program directory the candidates would turn into paths relative to the
    // working directory.
    if (exeDir.empty()) return {};
    return {exeDir / ".." / "share" / "kalvorin", exeDir / "assets", exeDir / ".." / "assets"};
}

std::string firstAssetDir(const fs::path& exeDir) {
    for (const fs::path& dir : candidatesNear(exeDir))
        if (holdsAssets(dir)) return fs::weakly_canonical(dir).string();
    return {};
}

std::string& dirStorage() {
    // Runs once, so a later change of the environment variable does not move the directory.
    static std::string dir = [] {
        const char* env = std::getenv("KALVORIN_ASSETS");
        // Taken without a check, and with no search as a second try; findAssets reports it if the
        // pictures are not there.
        if (env && *env) return std::string(env);
        return firstAssetDir(ownExecutableDir());
    }();
    return dir;
}

struct FontFamilies {
    std::string dir;  // the asset directory they were read from
    std::string display, body;
};

std::string trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r");
    return s.substr(b, e - b + 1);
}

}  // namespace

bool findAssets(std::string& why) {
    if (holdsAssets(assetDir())) return true;
    const char* env = std::getenv("KALVORIN_ASSETS");
    if (env && *env) {
        why = "no game assets in " + std::string(env) + " (from KALVORIN_ASSETS)";
    } else {
        std::string looked;
        for (const fs::path& dir : candidatesNear(ownExecutableDir()))
            looked += (looked.empty() ? "" : ", ") + dir.lexically_normal().string();
        why = "no game assets found (looked in " + (looked.empty() ? "nothing" : looked) +
              "); reinstall the game or set KALVORIN_ASSETS to its asset directory";
    }
    return false;
}

const std::string& assetDir() {
    return dirStorage();
}

void setAssetDir(std::string dir) {
    dirStorage() = std::move(dir);
}

std::string picturePath(const std::string& name) {
    return assetDir() + "/pictures/" + name + ".svg";
}

std::string clipDir(const std::string& name) {
    return assetDir() + "/clips/" + name + "/";
}

std::string soundPath(const std::string& name) {
    return assetDir() + "/sounds/" + name + ".wav";
}

std::string fontFamily(bool display) {
    // A family that fontconfig lacks falls through to the next one in the list, so the fallback
    // is always appended.
    static const std::string kFallback = "DejaVu Sans";
    // No directory is expected to be named by a newline, so the first call finds a mismatch and
    // reads the file.
    static FontFamilies cache{"\n", {}, {}};
    if (cache.dir != assetDir()) {
        cache = {assetDir(), {}, {}};
        std::ifstream in(assetDir() + "/fonts.ini");
        std::string line;
        while (std::getline(in, line)) {
            // Without a '#', find gives npos and substr keeps the whole line.
            line = trim(line.substr(0, line.find('#')));
            std::istringstream words(line);
            std::string role;
            words >> role;
            std::string family;
            // The rest of the line is the family, so names may hold spaces: "body Some Sans #
            // note" gives role "body" and family "Some Sans". If a role comes twice, the later
            // line wins.
            std::getline(words, family);
            family = trim(family);
            if (family.empty()) continue;
            if (role == "display") cache.display = family;
            if (role == "body") cache.body = family;
        }
    }
    const std::string& chosen = display ? cache.display : cache.body;
    // A missing fonts.ini leaves both families empty, which ends here with the fallback alone.
    return chosen.empty() ? kFallback : chosen + "," + kFallback;
}

Size pictureSize(const std::string& name) {
    auto picture = Picture::named(name);
    if (!picture) return {};
    return {picture->width(), picture->height()};
}

}  // namespace rt
