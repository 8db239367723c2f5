#pragma once
// Samples a bitmap through an affine transform into a screen-aligned buffer. Cairo's own path for
// a turned, smoothed bitmap costs ~150 instructions a pixel (pixman has no fast path for
// rotation), which a level's turning pieces cannot afford; this does the same bilinear (or
// nearest) lookup several times faster, and cairo then only copies the result.

#include <cairo.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace rt {

struct TextureView {
    const std::uint32_t* pixels;  // premultiplied ARGB (cairo's ARGB32 or RGB24)
    int width, height;
    int stride;   // in pixels
    bool opaque;  // RGB24: the alpha byte is undefined and read as 255
};

// Fills the w x h buffer `out` (stride in pixels) whose first pixel is device pixel (left, top):
// each pixel is the texture at deviceToTexture(pixel centre), bilinear or nearest, the texture
// repeated or its edges stretched (padded) beyond it. `spans`, when not empty, gives per row the
// columns [first, last) worth sampling (relative to `left`); the rest is left as it was. Returns
// false, writing nothing, for transforms it does not handle (the caller draws through cairo).
bool sampleTexture(const TextureView& texture, const cairo_matrix_t& deviceToTexture, bool repeat,
                   bool bilinear, std::uint32_t* out, int stride, int left, int top, int w, int h,
                   const std::vector<std::pair<int, int>>& spans = {});

}  // namespace rt
