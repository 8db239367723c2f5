#pragma once
// The level screen's measuring rules, free of any world or display so that they can be checked
// by themselves: px and metres, the scale factor, the slider's force and turn band, the loss line.

#include <vector>

#include "runtime/geometry.h"

namespace kalvorin {

inline constexpr int PixelsInMeter = 30;
// Box2D turns in radians, pictures in degrees.
inline constexpr double kDegreesPerRadian = 180.0 / 3.14159265358979323846;

// Points in px as the physics world measures them, in metres.
std::vector<rt::Point> inMetres(const std::vector<rt::Point>& pixels);

// The scale factor of piece and base block sizes: runtime density / 240 on screens of 280 DPI
// or more, else runtime density / the application's design density.
double scaleFactorFor(double runtimeDpi, double applicationDpi, double screenDpi);

// The base block's size at scale 1, px: the size of its art. Its body is made from these, scaled
// to the screen, so the world does not depend on a picture being loaded.
inline constexpr double kBaseBlockWidth = 100;
inline constexpr double kBaseBlockHeight = 99;

// How far the slider carries a piece either way, m; level rows may narrow it for the small box.
inline constexpr double kSliderLimit = 56;

// The slider motor's force limit: 200 on screens of 280 DPI or more, else 100.
double sliderMotorForceFor(double screenDpi);

// Which way the frame loop turns the slider for a hanging piece whose centre is at `pieceX` px.
// The band reaches kSliderBand px either side of the screen's centre; at its edges exactly, and
// inside it, the motor keeps its speed.
inline constexpr double kSliderBand = 50;
enum class SliderTurn { Keep, Leftward, Rightward };
SliderTurn sliderTurnAt(double pieceX, int screenHalfWidth);

// Whether a body whose centre lies at `bodyY` metres has come down too far: its height rounded
// towards the top of the screen to a whole metre (a floor, also for the negative y of pieces high
// above the screen), plus the margin of 50 px, lies below the centre of the base block.
inline constexpr double kLossMargin = 50;
bool isBelowLossLine(double bodyY, double baseY);

// How many ground tiles of `tileWidth` px cover the ground strip's 2 * halfWidth px; at least one.
int groundTileCountFor(int screenHalfWidth, double tileWidth);

}  // namespace kalvorin
