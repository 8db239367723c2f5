#include "levels/level_geometry.h"

#include <gtest/gtest.h>

using namespace kalvorin;

TEST(ScaleFactor, HighDensityScreensDivideBy240OthersByTheDesignDensity) {
    EXPECT_DOUBLE_EQ(scaleFactorFor(320, 160, 280), 320.0 / 240);
    EXPECT_DOUBLE_EQ(scaleFactorFor(320, 160, 279.9), 2.0);
    EXPECT_DOUBLE_EQ(scaleFactorFor(160, 160, 160), 1.0);
    EXPECT_EQ(sliderMotorForceFor(280), 200);
    EXPECT_EQ(sliderMotorForceFor(279.9), 100);
}

TEST(SliderBand, TurnsOnlyStrictlyBeyondFiftyPixelsEitherSide) {
    // A 721 px screen has a half width of 360 and a band from 310 to 410.
    const int half = 721 / 2;
    EXPECT_EQ(half, 360);
    EXPECT_EQ(sliderTurnAt(410, half), SliderTurn::Keep);
    EXPECT_EQ(sliderTurnAt(410.001, half), SliderTurn::Leftward);
    EXPECT_EQ(sliderTurnAt(310, half), SliderTurn::Keep);
    EXPECT_EQ(sliderTurnAt(309.999, half), SliderTurn::Rightward);
    EXPECT_EQ(sliderTurnAt(360, half), SliderTurn::Keep);
}

TEST(LossLine, WholeMetreFloorPlusFiftyPixelsAgainstTheBaseCentre) {
    const double base635 = 635.0 / 30;
    EXPECT_TRUE(isBelowLossLine(600.0 / 30, base635));
    EXPECT_FALSE(isBelowLossLine(599.0 / 30, base635));
    // With the base at 650 px the line lies at 630 px, only 20 px above it.
    const double base650 = 650.0 / 30;
    EXPECT_TRUE(isBelowLossLine(630.0 / 30, base650));
    EXPECT_FALSE(isBelowLossLine(629.0 / 30, base650));
    // Above the screen a floor goes up, not towards zero: -0.5 m counts as -1 m.
    EXPECT_FALSE(isBelowLossLine(-0.5, 1.6));
}

TEST(GroundTiles, CoverTheStripWithAtLeastOneTile) {
    EXPECT_EQ(groundTileCountFor(240, 480), 1);
    EXPECT_EQ(groundTileCountFor(240, 1000), 1);  // a tile wider than the screen
    EXPECT_EQ(groundTileCountFor(360, 100), 8);
    EXPECT_EQ(groundTileCountFor(240, 0), 1);  // a tile whose art is missing
}
