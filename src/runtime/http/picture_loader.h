#pragma once
// Loads a picture from a web address into an image: PNG or JPEG answers of a modest size, fetched
// and decoded off the UI thread; the decoded bitmap comes back through the clock. Anything else
// leaves the image with the picture it has (a default). The size is read from the picture's header
// before anything is decoded, so a small file that claims a huge picture costs nothing.
// The image is held weakly: one that is gone when the answer arrives is left alone.

#include <memory>
#include <optional>
#include <string>

#include "runtime/display.h"

namespace rt {

struct Context;

inline constexpr std::size_t kMaxPictureBytes = 1024 * 1024;
inline constexpr int kMaxPictureSide = 2048;

void loadPictureInto(Context& ctx, const std::string& url, std::weak_ptr<Image> target);

struct PictureSize {
    int width = 0, height = 0;
};

// The size a PNG or JPEG says it has in its header, or none when `bytes` is neither.
std::optional<PictureSize> headerSize(const std::string& bytes);

// The PNG or JPEG in `bytes` as a bitmap, or null when it is neither, is damaged, or claims a side
// of more than kMaxPictureSide pixels (refused before decoding). Safe on any thread.
BitmapPtr decodePicture(const std::string& bytes);
BitmapPtr decodePng(const std::string& bytes);
BitmapPtr decodeJpeg(const std::string& bytes);

}  // namespace rt
