#pragma once
// How the window shows the stage: scaled to fit, centred, with bars on the two other sides.

#include <algorithm>
#include <cmath>
#include <optional>

#include "runtime/geometry.h"

namespace rt {

struct Letterbox {
    double scale = 1;           // window pixels per stage unit
    int left = 0, top = 0;      // where the stage's top-left corner lies, in window pixels
    int width = 0, height = 0;  // the stage's extent in window pixels

    static Letterbox fit(int windowW, int windowH, int stageW, int stageH) {
        Letterbox b;
        if (windowW <= 0 || windowH <= 0 || stageW <= 0 || stageH <= 0) return b;
        b.scale = std::min(double(windowW) / stageW, double(windowH) / stageH);
        b.width = int(std::lround(stageW * b.scale));
        b.height = int(std::lround(stageH * b.scale));
        // Whole pixels, so that the stage's edges and 1:1 pictures stay crisp.
        b.left = (windowW - b.width) / 2;
        b.top = (windowH - b.height) / 2;
        return b;
    }

    // A window pixel as a stage point; nothing when it lies in a bar.
    std::optional<Point> toStage(double px, double py) const {
        if (px < left || py < top || px >= left + width || py >= top + height) return {};
        return Point{(px - left) / scale, (py - top) / scale};
    }
};

}  // namespace rt
