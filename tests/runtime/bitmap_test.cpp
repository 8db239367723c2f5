/*
 * Checks the pixel buffer of the runtime: what a new bitmap holds, how one bitmap is drawn into
 * another through a matrix, and how display objects are drawn into one. No stage is needed, since
 * each test fills or draws a small buffer and reads single pixels back as 0xAARRGGBB. In the
 * scaling test a bitmap is first a target and then a source, so its own pixel is asserted before
 * the results that depend on it.
 */
#include <gtest/gtest.h>

#include "runtime/display.h"

namespace {

using rt::BitmapData;
using rt::Matrix;

TEST(BitmapData, StartsFilledWithItsColourAndKeepsAlphaOnlyWhenTransparent) {
    struct Case {
        bool transparent;
        std::uint32_t fill, expected;
    };
    // An opaque bitmap forces alpha to FF, so fill 0x00123456 reads back as 0xFF123456; a
    // transparent one keeps 0x80FF0000 unchanged.
    for (const Case& k :
         {Case{true, 0xFFFFFFFF, 0xFFFFFFFF}, Case{true, 0x00000000, 0},
          Case{false, 0x00123456, 0xFF123456}, Case{true, 0x80FF0000, 0x80FF0000}}) {
        SCOPED_TRACE(testing::Message()
                     << std::hex << k.fill << (k.transparent ? " argb" : " rgb"));
        BitmapData b(3, 2, k.transparent, k.fill);
        EXPECT_EQ(b.transparent(), k.transparent);
        EXPECT_EQ(b.pixel(2, 1), k.expected);
    }
    BitmapData white(1, 1);
    EXPECT_EQ(white.pixel(0, 0), 0xFFFFFFFFu);  // the default the piece textures rely on
    EXPECT_EQ(white.pixel(1, 0), 0u);           // outside
}

TEST(BitmapData, DrawsABitmapScaledCrispWithoutSmoothingAndBlendedWithIt) {
    // Black | white, scaled by 4 and moved by 1 (the texture scaler's scale-then-translate).
    BitmapData source(2, 1, false, 0xFF000000);
    {
        BitmapData white(1, 1, false);
        source.draw(white, Matrix::translation(1, 0), false);
    }
    ASSERT_EQ(source.pixel(1, 0), 0xFFFFFFFFu);
    // Scaling comes first, so source pixel 0 covers x 1 to 4 and pixel 1 covers 5 to 8. In the
    // other order the move would be scaled too and the copy would start at x 4.
    const Matrix m = Matrix::scaling(4, 4).then(Matrix::translation(1, 0));
    BitmapData crisp(10, 4, true, 0), smooth(10, 4, true, 0);
    crisp.draw(source, m, false);
    smooth.draw(source, m, true);
    EXPECT_EQ(crisp.pixel(0, 1), 0u);  // left of the translated copy
    for (int x = 1; x < 5; ++x) EXPECT_EQ(crisp.pixel(x, 1), 0xFF000000u) << x;
    for (int x = 5; x < 9; ++x) EXPECT_EQ(crisp.pixel(x, 1), 0xFFFFFFFFu) << x;
    // Smoothed, the boundary is a ramp of greys.
    const std::uint32_t mid = smooth.pixel(5, 1) & 0xFF;
    EXPECT_GT(mid, 0x10u);
    EXPECT_LT(mid, 0xF0u);
}

TEST(BitmapData, DrawsADisplayObjectsContentWithoutItsOwnTransform) {
    auto shape = std::make_shared<rt::Shape>();
    shape->beginFill(0x0000FF);
    shape->drawRect(0, 0, 4, 4);
    shape->endFill();
    shape->x = 50;
    shape->rotation = 45;
    shape->scaleX = 3;
    rt::Group holder;
    holder.addChild(shape);
    holder.x = 100;  // a group's children keep their transforms
    BitmapData b(60, 8, true, 0);
    b.draw(*shape);
    EXPECT_EQ(b.pixel(0, 0), 0xFF0000FFu);
    EXPECT_EQ(b.pixel(3, 3), 0xFF0000FFu);
    EXPECT_EQ(b.pixel(4, 4), 0u);
    BitmapData g(60, 8, true, 0);
    g.draw(holder);
    EXPECT_EQ(g.pixel(0, 0), 0u);
    // The group's x of 100 is left out, but the child's 50, scale and rotation still apply, which
    // puts its turned rectangle over (52, 3).
    EXPECT_EQ(g.pixel(52, 3), 0xFF0000FFu);
}

}  // namespace
