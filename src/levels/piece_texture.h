#pragma once
// Piece textures: a library clip drawn into a bitmap of the kind's texture size times the scale
// factor, then scaled once more by `scaleBitmapData`, so that the art of a scaled piece lies on
// its scaled outline when the picture centres the texture on the body.

#include <string>

#include "runtime/display.h"

namespace kalvorin {

// A new bitmap with the source drawn scaled by |factor| (nearest pixel) and centred: each side is
// int(side * |factor|), or 1 where that truncates to 0; it has an alpha channel exactly when the
// source has one, and starts opaque white. The source is not changed.
rt::BitmapPtr scaleBitmapData(const rt::BitmapData& bitmap, double factor);

// The texture of a piece. For s >= 1: a bitmap of int(width * s) x int(height * s) filled with
// opaque white, the clip drawn into it unscaled at its top-left corner, then scaled by
// `scaleBitmapData`. For s < 1: a bitmap of that size with the clip drawn into it scaled by s, so
// that the art covers the scaled body.
rt::BitmapPtr pieceTexture(const std::string& clip, double width, double height, double s);

}  // namespace kalvorin
