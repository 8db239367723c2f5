#pragma once
// Where pictures, clips, sounds and fonts are found. The directory defaults to the source tree's
// assets/ (set at build time); KALVORIN_ASSETS overrides it.

#include <string>

namespace rt {

const std::string& assetDir();
void setAssetDir(std::string dir);
std::string picturePath(const std::string& name);  // assets/pictures/<name>.svg
std::string clipDir(const std::string& name);      // assets/clips/<name>/
std::string soundPath(const std::string& name);    // assets/sounds/<name>.wav
// Font families from assets/fonts.ini ("display" and "body"), with safe fallbacks.
std::string fontFamily(bool display);

// The logical size of a picture (its SVG width and height); {0,0} when it cannot be loaded.
struct Size {
    double w = 0, h = 0;
};
Size pictureSize(const std::string& name);

}  // namespace rt
