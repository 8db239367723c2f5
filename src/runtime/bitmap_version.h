#pragma once
// Counts the changes to a bitmap's pixels, so that a drawing made from it (a cached shape) can
// tell that it is out of date.

#include <cstdint>

#include "runtime/display.h"

namespace rt {

std::uint64_t bitmapVersion(const BitmapData& bitmap);

}  // namespace rt
