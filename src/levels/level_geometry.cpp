/*
 * Converts pixels to metres and picks the scale, motor force, slider turn, loss and tile count by
 * fixed thresholds, keeping no state between calls.
 */
#include "levels/level_geometry.h"

#include <cmath>

namespace kalvorin {

namespace {
constexpr double kHighDensityScreenDpi = 280;
constexpr double kHighDensityBase = 240;
}  // namespace

std::vector<rt::Point> inMetres(const std::vector<rt::Point>& pixels) {
    std::vector<rt::Point> metres;
    metres.reserve(pixels.size());
    for (const rt::Point& p : pixels) metres.push_back({p.x / PixelsInMeter, p.y / PixelsInMeter});
    return metres;
}

double scaleFactorFor(double runtimeDpi, double applicationDpi, double screenDpi) {
    if (screenDpi >= kHighDensityScreenDpi) return runtimeDpi / kHighDensityBase;
    return runtimeDpi / applicationDpi;
}

double sliderMotorForceFor(double screenDpi) {
    return screenDpi >= kHighDensityScreenDpi ? 200 : 100;
}

SliderTurn sliderTurnAt(double pieceX, int screenHalfWidth) {
    if (pieceX > screenHalfWidth + kSliderBand) return SliderTurn::Leftward;
    if (pieceX < screenHalfWidth - kSliderBand) return SliderTurn::Rightward;
    return SliderTurn::Keep;
}

bool isBelowLossLine(double bodyY, double baseY) {
    // With baseY 20 and the margin 50 / 30 = 1.67 m, a body at 18.9 counts as 19.67 and stands,
    // while one at 19.0 counts as 20.67 and is lost.
    return std::floor(bodyY) + kLossMargin / PixelsInMeter > baseY;
}

int groundTileCountFor(int screenHalfWidth, double tileWidth) {
    // Written as a negation so that a NaN width also gives 1 and never reaches the cast to int.
    if (!(tileWidth > 0)) return 1;
    const double count = std::ceil(2.0 * screenHalfWidth / tileWidth);
    return count < 1 ? 1 : static_cast<int>(count);
}

}  // namespace kalvorin
