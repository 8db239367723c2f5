#pragma once
// Where pictures, clips, sounds and fonts are found: KALVORIN_ASSETS when set, else found from
// the program's own place (<prefix>/share/kalvorin when installed, the build tree's link to the
// source assets otherwise). No path of the build machine is compiled in.

#include <string>

namespace rt {

const std::string& assetDir();
// Whether the asset directory holds the game's assets; when not, `why` says where it looked.
bool findAssets(std::string& why);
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
