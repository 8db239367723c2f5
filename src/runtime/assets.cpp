#include "runtime/assets.h"

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "runtime/picture.h"

namespace rt {

namespace {

std::string& dirStorage() {
    static std::string dir = [] {
        const char* env = std::getenv("KALVORIN_ASSETS");
        if (env && *env) return std::string(env);
        return std::string(KALVORIN_ASSET_DIR);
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
    static FontFamilies cache{"\n", {}, {}};
    if (cache.dir != assetDir()) {
        cache = {assetDir(), {}, {}};
        std::ifstream in(assetDir() + "/fonts.ini");
        std::string line;
        while (std::getline(in, line)) {
            line = trim(line.substr(0, line.find('#')));
            std::istringstream words(line);
            std::string role;
            words >> role;
            std::string family;
            std::getline(words, family);
            family = trim(family);
            if (family.empty()) continue;
            if (role == "display") cache.display = family;
            if (role == "body") cache.body = family;
        }
    }
    const std::string& chosen = display ? cache.display : cache.body;
    return chosen.empty() ? kFallback : chosen + "," + kFallback;
}

Size pictureSize(const std::string& name) {
    auto picture = Picture::named(name);
    if (!picture) return {};
    return {picture->width(), picture->height()};
}

}  // namespace rt
