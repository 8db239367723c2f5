#include "levels/piece_texture.h"

#include <gtest/gtest.h>

#include "levels/piece_catalogue.h"

using namespace kalvorin;

namespace {
struct TextureCase {
    PieceKind kind;
    double s;
    int drawnW, drawnH;  // the bitmap the clip is drawn into
    int finalW, finalH;  // after scaleBitmapData
};
}  // namespace

TEST(PieceTexture, SizesAtScaleOneFourThirdsAndTwo) {
    const TextureCase cases[] = {
        {PieceKind::Box, 1, 100, 99, 100, 99},
        {PieceKind::Box, 320.0 / 240, 133, 132, 177, 176},
        {PieceKind::BoxLongBreit, 2, 550, 112, 1100, 224},
        {PieceKind::SmallCircle, 1.5, 54, 54, 81, 81},
    };
    for (const TextureCase& c : cases) {
        const PieceShape& shape = pieceShapeOf(c.kind);
        EXPECT_EQ(int(shape.textureWidth * c.s), c.drawnW);
        EXPECT_EQ(int(shape.textureHeight * c.s), c.drawnH);
        const rt::BitmapPtr t =
            pieceTexture(shape.clip, shape.textureWidth, shape.textureHeight, c.s);
        EXPECT_EQ(t->width(), c.finalW) << shape.clip << " at " << c.s;
        EXPECT_EQ(t->height(), c.finalH) << shape.clip << " at " << c.s;
    }
}

TEST(ScaleBitmapData, FactorOneCopiesNegativeScalesBySizeAndTinySidesStayOnePixel) {
    rt::BitmapData source(4, 2, true, 0xFFFFFFFF);
    // A black pixel at (1, 0) marks where the art lands.
    rt::Shape dot;
    dot.beginFill(0x000000, 1);
    dot.drawRect(1, 0, 1, 1);
    dot.endFill();
    source.draw(dot, {}, false);

    const rt::BitmapPtr copy = scaleBitmapData(source, 1);
    ASSERT_EQ(copy->width(), 4);
    ASSERT_EQ(copy->height(), 2);
    for (int y = 0; y < 2; ++y)
        for (int x = 0; x < 4; ++x) EXPECT_EQ(copy->pixel(x, y), source.pixel(x, y));

    const rt::BitmapPtr doubled = scaleBitmapData(source, -2);
    EXPECT_EQ(doubled->width(), 8);
    EXPECT_EQ(doubled->height(), 4);
    // Scaled by 2 about the top-left and then shifted by ((8 - 4) / 2, (4 - 2) / 2) = (2, 1).
    EXPECT_EQ(doubled->pixel(2 + 2, 1 + 0), 0xFF000000u);
    EXPECT_EQ(doubled->pixel(2 + 3, 1 + 1), 0xFF000000u);
    EXPECT_EQ(doubled->pixel(0, 0), 0xFFFFFFFFu);  // outside the art: the opaque white it starts as

    const rt::BitmapPtr tiny = scaleBitmapData(source, 0.1);
    EXPECT_EQ(tiny->width(), 1);
    EXPECT_EQ(tiny->height(), 1);
    EXPECT_TRUE(tiny->transparent());
    rt::BitmapData opaque(4, 2, false);
    EXPECT_FALSE(scaleBitmapData(opaque, 2)->transparent());
}

// Below 1 the art is drawn once, scaled by s, over the whole scaled body: no white bars at its
// edges, whatever the kind.
TEST(PieceTexture, BelowScaleOneTheArtCoversTheScaledBody) {
    for (const PieceKind kind : {PieceKind::Box, PieceKind::BoxLongBreit, PieceKind::SmallCircle}) {
        for (const double s : {0.75, 0.5}) {
            const PieceShape& shape = pieceShapeOf(kind);
            const rt::BitmapPtr t =
                pieceTexture(shape.clip, shape.textureWidth, shape.textureHeight, s);
            const int w = int(shape.textureWidth * s), h = int(shape.textureHeight * s);
            ASSERT_EQ(t->width(), w) << shape.clip << " at " << s;
            ASSERT_EQ(t->height(), h) << shape.clip << " at " << s;
            // The art reaches each edge's middle, where the steps left white bars.
            auto art = [&](int x, int y) {
                const std::uint32_t p = t->pixel(x, y);
                return p >> 24 > 0 && (p & 0xFFFFFF) != 0xFFFFFF;
            };
            EXPECT_TRUE(art(w / 2, h / 2)) << shape.clip << " at " << s;
            EXPECT_TRUE(art(w - 3, h / 2)) << shape.clip << " at " << s << ": right edge";
            EXPECT_TRUE(art(w / 2, h - 3)) << shape.clip << " at " << s << ": bottom edge";
        }
    }
}
