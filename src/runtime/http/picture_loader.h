#pragma once
// Loads a picture from a web address into an image, off the UI thread. Only PNG answers of a
// modest size are shown; anything else leaves the image with the picture it has (a default).
// The image is held weakly: one that is gone when the answer arrives is left alone.

#include <memory>
#include <string>

#include "runtime/display.h"

namespace rt {

struct Context;

inline constexpr std::size_t kMaxPictureBytes = 1024 * 1024;
inline constexpr int kMaxPictureSide = 2048;

void loadPictureInto(Context& ctx, const std::string& url, std::weak_ptr<Image> target);

// The PNG in `bytes` as a bitmap, or null when it is not one (or too large).
BitmapPtr decodePng(const std::string& bytes);

}  // namespace rt
