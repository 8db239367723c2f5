/*
 * Draws small scenes on a Canvas and reads single pixels back, written as 0xAARRGGBB. Colours are
 * compared exactly where a pixel lies well inside an area, and with a tolerance where blending
 * rounds. Several tests draw the same tree again and again, changing one thing between frames,
 * because what the renderer keeps from earlier frames must not hide the change. Others compare the
 * texture sampler with cairo, or check measurements, hit tests, window fitting and the reports of
 * failures.
 */
#include <gtest/gtest.h>

#include "pixels.h"
#include "runtime/letterbox.h"
#include "runtime/picture.h"
#include "runtime/renderer.h"
#include "runtime/static_layer.h"
#include "runtime/texture_sampler.h"
#include "temp_assets.h"

namespace {

using rt::BitmapData;
using rt::Group;
using rt::Image;
using rt::Matrix;
using rt::Shape;

// Rows of one column that the line darkened, on a white canvas.
int darkRows(const Canvas& c, int column, int height) {
    // Red falls from 255 towards 0 as the line covers a white pixel, so below 128 means about half
    // covered or more.
    int rows = 0;
    for (int y = 0; y < height; ++y)
        if (Canvas::red(c.at(column, y)) < 128) ++rows;
    return rows;
}

TEST(Shape, AHairlineIsOneDevicePixelAtEveryScaleAndAThickLineScales) {
    struct Case {
        double thickness, scale;
        double deviceY;  // where the line runs on the canvas: a pixel's middle or edge
        int rows;
    };
    // A thin line fills row 20 exactly when it runs through the row's middle, 20.5. The thick one
    // is 1 x 4 = 4 pixels wide and runs along the edge at 20, so it fills rows 18 to 21.
    for (const Case& k :
         {Case{0, 1, 20.5, 1}, Case{0, 4, 20.5, 1}, Case{0, 0.5, 20.5, 1}, Case{1, 4, 20, 4}}) {
        SCOPED_TRACE(testing::Message() << "thickness " << k.thickness << " scale " << k.scale);
        Canvas c(64, 64);
        c.fill(1, 1, 1);
        auto line = std::make_shared<Shape>();
        line->lineStyle(k.thickness, 0x000000);
        // Dividing by the scale cancels the root's scaling, so the line lands on deviceY in each
        // case: 20.5 / 4 = 5.125, and 5.125 x 4 = 20.5.
        line->moveTo(0, k.deviceY / k.scale);
        line->lineTo(60 / k.scale, k.deviceY / k.scale);
        Group root;
        root.scaleX = root.scaleY = k.scale;
        root.addChild(line);
        c.draw(root);
        EXPECT_EQ(darkRows(c, 30, 64), k.rows);
    }
}

// A 2 x 1 bitmap: a red pixel then a blue one.
std::shared_ptr<BitmapData> redBlue() {
    auto b = std::make_shared<BitmapData>(2, 1, false);
    cairo_t* cr = cairo_create(static_cast<cairo_surface_t*>(b->surface()));
    cairo_set_source_rgb(cr, 1, 0, 0);
    cairo_rectangle(cr, 0, 0, 1, 1);
    cairo_fill(cr);
    cairo_set_source_rgb(cr, 0, 0, 1);
    cairo_rectangle(cr, 1, 0, 1, 1);
    cairo_fill(cr);
    cairo_destroy(cr);
    return b;
}

TEST(Shape, ABitmapFillRepeatsOrPadsBeyondTheBitmap) {
    for (bool repeat : {true, false}) {
        SCOPED_TRACE(repeat ? "repeat" : "pad");
        Canvas c(8, 4);
        Shape s;
        // The empty matrix maps one bitmap pixel to one canvas pixel. Column 4 tells the modes
        // apart, since 4 mod 2 is 0, red; column 7 is blue either way.
        s.beginBitmapFill(redBlue(), {}, repeat, false);
        s.drawRect(0, 0, 8, 4);
        s.endFill();
        c.draw(s);
        EXPECT_EQ(c.at(0, 2), 0xFFFF0000u);
        EXPECT_EQ(c.at(1, 2), 0xFF0000FFu);
        // Repeated: red again; padded: the edge pixel (blue) stretches on.
        EXPECT_EQ(c.at(4, 2), repeat ? 0xFFFF0000u : 0xFF0000FFu);
        EXPECT_EQ(c.at(7, 2), 0xFF0000FFu);
    }
}

TEST(Shape, ABitmapFillFollowsItsMatrixAndTheShapesTransform) {
    // The piece pictures' arrangement: the texture centred on the origin, the shape moved and
    // turned by its body.
    auto texture = redBlue();
    Shape s;
    s.lineStyle(-1);
    // Scaling must come first: it makes the bitmap 20 x 10, and the shift then centres it, so the
    // seam at bitmap x = 1 lands on x = 0. The other way round the shift would grow tenfold too.
    s.beginBitmapFill(texture, Matrix::scaling(10, 10).then(Matrix::translation(-10, -5)), true,
                      false);
    s.moveTo(-10, -5);
    s.lineTo(10, -5);
    s.lineTo(10, 5);
    s.lineTo(-10, 5);
    // The left side is not drawn; filling joins the last point to the first.
    s.endFill();
    s.x = 30;
    s.y = 20;
    s.rotation = 90;  // clockwise: the red half (left, x < 0) ends up on top
    Canvas c(60, 40);
    c.fill(1, 1, 1);
    c.draw(s);
    // The local point (-6, 0) turns to (0, -6) and moves to (30, 14); its bitmap x is (-6 + 10) /
    // 10 = 0.4, the red pixel. Likewise (6, 0) lands on (30, 26) with bitmap x 1.6, blue. The
    // turned shape reaches 10 up from y = 20, so row 8 is clear of it.
    EXPECT_EQ(c.at(30, 14), 0xFFFF0000u);
    EXPECT_EQ(c.at(30, 26), 0xFF0000FFu);
    EXPECT_EQ(c.at(30, 8), 0xFFFFFFFFu);  // outside the polygon
}

TEST(Shape, ADrawnShapeFollowsMovesAndChangesOfItsTextureAndCommands) {
    // Pieces are kept as screen bitmaps between frames: moving, turning, redrawing the texture
    // or the shape must each show.
    auto texture = std::make_shared<BitmapData>(10, 10, false, 0xFFFF0000);
    auto s = std::make_shared<Shape>();
    s->beginBitmapFill(texture, {}, true, true);
    s->drawRect(0, 0, 10, 10);
    s->endFill();
    Group root;
    root.addChild(s);
    // Each frame gets a fresh canvas but the same tree, so an outdated pixel can come only from
    // what was kept for the shape.
    auto frame = [&](int x, int y) {
        Canvas c(40, 40);
        c.fill(1, 1, 1);
        c.draw(root);
        return c.at(x, y);
    };
    EXPECT_EQ(frame(5, 5), 0xFFFF0000u);
    s->x = 20;
    EXPECT_EQ(frame(5, 5), 0xFFFFFFFFu);
    EXPECT_EQ(frame(25, 5), 0xFFFF0000u);
    // The square turns about its own origin at (20, 0), which swings it to the left of that point.
    s->rotation = 90;  // now covers x 10..20
    EXPECT_EQ(frame(15, 5), 0xFFFF0000u);
    EXPECT_EQ(frame(25, 5), 0xFFFFFFFFu);
    // Nothing is called on the shape here: the change has to be noticed through the texture it
    // shares.
    texture->draw(BitmapData(10, 10, false, 0xFF00FF00), {}, false);
    EXPECT_EQ(frame(15, 5), 0xFF00FF00u);
    s->clear();
    s->beginFill(0x0000FF);
    s->drawRect(0, 0, 10, 10);
    s->endFill();
    EXPECT_EQ(frame(15, 5), 0xFF0000FFu);
}

TEST(TextureSampler, MatchesCairosBitmapPatterns) {
    // A texture of varied colours, turned and scaled: the fast sampler must show what cairo
    // would (8-bit against pixman's 7-bit weights: within a few levels).
    constexpr int tw = 13, th = 7;
    cairo_surface_t* tex = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, tw, th);
    auto* px = reinterpret_cast<std::uint32_t*>(cairo_image_surface_get_data(tex));
    // The stride comes in bytes and the sampler's view takes pixels, hence the division by 4.
    const int ts = cairo_image_surface_get_stride(tex) / 4;
    for (int y = 0; y < th; ++y)
        for (int x = 0; x < tw; ++x) {
            // Alpha alternates between 128 and 255 like a chessboard, so bilinear sampling mixes
            // unequal alphas.
            const std::uint32_t a = 128 + 127 * ((x + y) % 2);  // some translucent texels
            // ARGB32 holds colours already multiplied by alpha. At x = 2, y = 0 red is 74 and
            // alpha 128, so 74 * 128 / 255 = 37 is stored.
            const std::uint32_t r = (x * 37 + y * 11) % 256 * a / 255, g = (y * 53) % 256 * a / 255,
                                b = (x * 19) % 256 * a / 255;
            px[y * ts + x] = a << 24 | r << 16 | g << 8 | b;
        }
    // Cairo has to be told about pixels written behind its back before it reads the surface again.
    cairo_surface_mark_dirty(tex);
    // Turned and shrunk so that rows wrap; then so little that most rows stay inside one copy.
    cairo_matrix_t wrapping, inside;
    // The matrices lead from device pixels to texels. Along a row of 48 pixels this one moves
    // about 14.6 texels across and 10.2 down, more than the 13 x 7 texture; the second moves about
    // 5.6 and 1.1.
    cairo_matrix_init_rotate(&wrapping, 0.61);
    cairo_matrix_scale(&wrapping, 0.37, 0.41);
    wrapping.x0 = -3.3;
    wrapping.y0 = 2.7;
    cairo_matrix_init_rotate(&inside, -0.2);
    cairo_matrix_scale(&inside, 0.12, 0.1);
    inside.x0 = 4.6;
    inside.y0 = 0.9;
    const rt::TextureView view{px, tw, th, ts, false};
    for (const cairo_matrix_t& m : {wrapping, inside})
        for (bool repeat : {true, false})
            for (bool bilinear : {true, false}) {
                SCOPED_TRACE(testing::Message() << (&m == &wrapping ? "wrapping " : "inside ")
                                                << (repeat ? "repeat" : "pad")
                                                << (bilinear ? " bilinear" : " nearest"));
                // The area starts away from the origin, so a sampler that ignored left or top
                // would show a shifted picture.
                constexpr int w = 48, h = 40, left = -7, top = 5;
                std::vector<std::uint32_t> fast(w * h);
                // The buffer starts as zeros, so after a refusal there would be nothing worth
                // comparing.
                ASSERT_TRUE(
                    rt::sampleTexture(view, m, repeat, bilinear, fast.data(), w, left, top, w, h));
                Canvas c(w, h);
                cairo_t* cr = cairo_create(c.surface());
                // SOURCE copies translucent texels as they are, where the default operator would
                // blend them with the canvas.
                cairo_set_operator(cr, CAIRO_OPERATOR_SOURCE);
                cairo_pattern_t* p = cairo_pattern_create_for_surface(tex);
                cairo_matrix_t pm = m;
                cairo_matrix_t shift;
                cairo_matrix_init_translate(&shift, left, top);
                // The first operand is applied first: canvas pixel (0, 0) becomes device pixel
                // (-7, 5), and only then a place in the texture.
                cairo_matrix_multiply(&pm, &shift, &m);  // canvas pixel -> device pixel -> texture
                cairo_pattern_set_matrix(p, &pm);
                cairo_pattern_set_extend(p, repeat ? CAIRO_EXTEND_REPEAT : CAIRO_EXTEND_PAD);
                cairo_pattern_set_filter(p,
                                         bilinear ? CAIRO_FILTER_BILINEAR : CAIRO_FILTER_NEAREST);
                cairo_set_source(cr, p);
                cairo_paint(cr);
                // The context holds its own reference to the pattern.
                cairo_pattern_destroy(p);
                cairo_destroy(cr);
                int worst = 0;
                for (int y = 0; y < h; ++y)
                    for (int x = 0; x < w; ++x)
                        for (int shiftBits : {0, 8, 16, 24})
                            worst = std::max(worst,
                                             std::abs(int((fast[y * w + x] >> shiftBits) & 0xFF) -
                                                      int((c.at(x, y) >> shiftBits) & 0xFF)));
                // Nearest sampling picks a texel without weighing, so it must agree exactly;
                // bilinear weights round differently. The worst difference covers alpha as well as
                // the colours.
                EXPECT_LE(worst, bilinear ? 4 : 0);
            }
    cairo_surface_destroy(tex);
}

TEST(StaticLayer, ShowsChangesOfItsChildrenAndPlaceAndLetsWhatIsBelowShowThroughItsGaps) {
    // A red layer with a gap, over a blue square, drawn frame after frame.
    auto below = std::make_shared<Shape>();
    below->beginFill(0x0000FF);
    below->drawRect(0, 0, 40, 40);
    below->endFill();
    auto art = std::make_shared<Shape>();
    art->beginFill(0xFF0000);
    art->drawRect(0, 0, 40, 40);
    art->drawRect(10, 10, 10, 10);  // even-odd: a gap
    art->endFill();
    auto layer = std::make_shared<rt::StaticLayer>();
    layer->addChild(art);
    Group root;
    // Children are drawn in the order they were added, so the layer lies over the square.
    root.addChild(below);
    root.addChild(layer);
    Canvas c(60, 60);
    auto frame = [&] {
        c.fill(1, 1, 1);
        c.draw(root, 1, rt::RenderQuality::High);
    };
    // Two frames without a change, so that a repeated drawing is checked too.
    frame();
    frame();
    EXPECT_EQ(c.at(5, 5), 0xFFFF0000u);
    EXPECT_EQ(c.at(15, 15), 0xFF0000FFu);  // through the gap
    // The art now covers x 20 to 60 and its gap x 30 to 40, so (5, 5) shows the square again.
    art->x = 20;                           // a child moves
    frame();
    EXPECT_EQ(c.at(5, 5), 0xFF0000FFu);
    EXPECT_EQ(c.at(45, 5), 0xFFFF0000u);
    // The art now begins at y = 20. At (45, 5) the canvas stays white, because the blue square
    // ends at x = 40.
    layer->y = 20;  // the layer moves
    frame();
    EXPECT_EQ(c.at(45, 5), 0xFFFFFFFFu);
    EXPECT_EQ(c.at(45, 25), 0xFFFF0000u);

    // Without its gap it hides the square entirely; taken away again, the square shows.
    art->clear();
    art->beginFill(0xFF0000);
    // With the child's x of 20 and the layer's y of 20 this covers 0 to 80 both ways, the whole
    // canvas.
    art->drawRect(-20, -20, 80, 80);
    art->endFill();
    layer->removeChild(art.get());  // a change of children redraws it
    layer->addChild(art);
    frame();
    frame();
    EXPECT_EQ(c.at(15, 15), 0xFFFF0000u);
    layer->visible = false;
    frame();
    EXPECT_EQ(c.at(15, 15), 0xFF0000FFu);
}

TEST(Shape, ATurningShapeIsDrawnQuicklyInTheWindowAndSharpInStillsAndAtRest) {
    // A smoothed texture of two colours, upscaled: nearest and bilinear sampling differ at
    // the seam between them.
    auto texture = std::make_shared<BitmapData>(2, 1, false, 0xFFFF0000);
    texture->draw(BitmapData(1, 1, false, 0xFF0000FF), Matrix::translation(1, 0), false);
    auto s = std::make_shared<Shape>();
    // Red fills x 0 to 20 and blue 20 to 40. Bilinear sampling blends between the texel centres at
    // 10 and 30.
    s->beginBitmapFill(texture, Matrix::scaling(20, 20), false, true);
    s->drawRect(0, 0, 40, 20);
    s->endFill();
    Group root;
    root.addChild(s);
    auto frame = [&](rt::RenderPurpose purpose) {
        auto c = std::make_unique<Canvas>(60, 60);
        c->fill(1, 1, 1);
        cairo_t* cr = cairo_create(c->surface());
        rt::renderTree(cr, root, rt::RenderQuality::High, purpose);
        cairo_destroy(cr);
        return c;
    };
    // Pixel 17 lies left of the seam but past the red texel's centre: nearest gives pure red,
    // bilinear a blend with somewhat over a third of blue.
    auto still = [&] { return frame(rt::RenderPurpose::Still)->at(17, 10); };
    auto window = [&] { return frame(rt::RenderPurpose::Animation)->at(17, 10); };
    s->x = 0.4;
    s->rotation = 1;
    const std::uint32_t sharp = still();
    EXPECT_NE(sharp, 0xFFFF0000u);  // bilinear: a blend at the seam
    EXPECT_EQ(window(), sharp);     // seen for the first time: sharp
    s->rotation = 2;
    EXPECT_EQ(window(), 0xFFFF0000u);  // turning: nearest
    // A still is sharp even though the shape has just turned.
    const std::uint32_t sharpAtTwo = still();
    EXPECT_NE(sharpAtTwo, 0xFFFF0000u);
    s->rotation = 1;  // and back: it turned since the last frame
    EXPECT_EQ(window(), 0xFFFF0000u);
    // The angle is the same as in the frame before, which is what counts as rest; the first frame
    // back at 1 followed one at 2.
    EXPECT_EQ(window(), sharp);  // held still for a frame: sharp again
    // Off the canvas it draws nothing, and back on it shows at once.
    s->x = 200;
    EXPECT_EQ(window(), 0xFFFFFFFFu);
    // A move without a turn does not bring back the quick drawing.
    s->x = 0.4;
    EXPECT_EQ(window(), sharp);
}

TEST(Shape, HitTestsFollowTheFilledPath) {
    Shape tri;
    tri.beginFill(0xFF0000);
    tri.moveTo(0, 0);
    tri.lineTo(10, 0);
    tri.lineTo(0, 10);
    tri.endFill();
    EXPECT_TRUE(tri.hitsLocal({2, 2}));
    // The slanted side is x + y = 10, and 8 + 8 is beyond it.
    EXPECT_FALSE(tri.hitsLocal({8, 8}));  // inside the box, outside the triangle
    Shape ring;
    // A line of 4 on radius 10 covers the distances 8 to 12, so (10, 0) is hit. The centre is not,
    // as there is no fill. The bounds take in half the line: -10 - 2 = -12, and 24 across.
    ring.lineStyle(4, 0);
    ring.drawCircle(0, 0, 10);
    EXPECT_TRUE(ring.hitsLocal({10, 0}));
    EXPECT_FALSE(ring.hitsLocal({0, 0}));
    const rt::Rect b = ring.contentBounds();
    EXPECT_DOUBLE_EQ(b.x, -12);
    EXPECT_DOUBLE_EQ(b.w, 24);
}

TEST(Renderer, AlphaBlendsAndHiddenOrDegenerateObjectsDrawNothing) {
    Canvas c(40, 10);
    c.fill(0, 0, 0);
    Group root;
    auto add = [&](double x, auto tweak) {
        auto s = std::make_shared<Shape>();
        s->beginFill(0xFFFFFF);
        s->drawRect(0, 0, 10, 10);
        s->endFill();
        s->x = x;
        // The tweak runs last, so it can override what was set before.
        tweak(*s);
        root.addChild(s);
    };
    add(0, [](Shape& s) { s.alpha = 0.5; });
    add(10, [](Shape& s) { s.visible = false; });
    // A zero scale has no inverse; handed to cairo, such a matrix puts the context into a lasting
    // error state in which it draws nothing more. The fourth square shows that this did not
    // happen.
    add(20, [](Shape& s) { s.scaleX = 0; });  // must not spoil what follows
    add(30, [](Shape&) {});
    c.draw(root);
    EXPECT_NEAR(Canvas::red(c.at(5, 5)), 128, 2);
    EXPECT_EQ(c.at(15, 5), 0xFF000000u);
    EXPECT_EQ(c.at(25, 5), 0xFF000000u);
    EXPECT_EQ(c.at(35, 5), 0xFFFFFFFFu);
}

TEST(Picture, SizeComesFromTheSvgAndItDrawsCrispAtAnyScale) {
    TempAssets assets;
    assets.picture("pictures/block.svg", 40, 20, "#ff0000");
    const rt::Size size = rt::pictureSize("block");
    EXPECT_EQ(size.w, 40);
    EXPECT_EQ(size.h, 20);
    for (double scale : {1.0, 2.5}) {
        SCOPED_TRACE(scale);
        Canvas c(120, 60);
        c.fill(1, 1, 1);
        Image img("block");
        img.x = 4;
        img.y = 4;
        c.draw(img, scale);
        // The picture spans x 4 to 44, so at scale 2.5 it runs from pixel 10 to 110. Pixel 109
        // must be full red and 111 white, which leaves no room for the soft edge of an enlarged
        // raster.
        const int inside = int(scale * 4), right = int(scale * 44);
        EXPECT_EQ(c.at(inside, inside), 0xFFFF0000u);
        EXPECT_EQ(c.at(right - 1, int(scale * 23.5)), 0xFFFF0000u);
        EXPECT_EQ(c.at(right + 1, inside), 0xFFFFFFFFu);
        // The size stays in the picture's own units, whatever the drawing scale.
        EXPECT_EQ(img.width(), 40);
    }
}

TEST(Picture, IsRasterisedOncePerScale) {
    TempAssets assets;
    assets.picture("pictures/tile.svg", 30, 30, "#00ff00");
    Image img("tile");
    Canvas c(100, 100);
    for (int frame = 0; frame < 5; ++frame) {
        img.rotation = frame * 10;  // turning needs no new raster
        c.draw(img, 2);
    }
    // The count is read from the picture found by name, so it must be the same object that the
    // image draws.
    EXPECT_EQ(rt::Picture::named("tile")->rasterCount(), 1u);
    c.draw(img, 3);
    EXPECT_EQ(rt::Picture::named("tile")->rasterCount(), 2u);
}

TEST(Picture, AMissingOneDrawsNothingAndIsReportedOnce) {
    TempAssets assets;
    // Capturing starts before the image is made, so a report counts whether it comes from making,
    // measuring or drawing it.
    testing::internal::CaptureStderr();
    Image img("nowhere");
    Canvas c(10, 10);
    c.fill(1, 1, 1);
    c.draw(img);
    c.draw(img);
    EXPECT_TRUE(img.contentBounds().empty());
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_EQ(c.at(5, 5), 0xFFFFFFFFu);
    const auto first = err.find("nowhere");
    ASSERT_NE(first, std::string::npos);
    // The search resumes after the first report's line, so the name may occur twice within that
    // line but not in a later one.
    EXPECT_EQ(err.find("nowhere", err.find('\n', first)), std::string::npos) << err;
}

TEST(Label, MeasuresItsTextAndAnchorsASingleLineByItsAlignment) {
    rt::Label left("Level 12");
    left.fontSize = 20;
    const rt::Rect lb = left.contentBounds();
    // The limits are loose because glyph sizes depend on the font in use.
    EXPECT_GT(lb.w, 40);
    EXPECT_NEAR(lb.h, 24, 6);
    EXPECT_EQ(lb.x, 0);

    rt::Label centred("Level 12");
    centred.fontSize = 20;
    centred.align = rt::TextAlign::Center;
    // A centred line has its origin in its middle, so it starts half its width to the left. The
    // width comes from the first label, which has the same text and size.
    EXPECT_NEAR(centred.contentBounds().x, -lb.w / 2, 0.01);

    rt::Label wrapped("one two three four five six seven");
    wrapped.fontSize = 20;
    wrapped.wrapWidth = 80;
    EXPECT_GT(wrapped.contentBounds().h, 2 * lb.h);
    EXPECT_LE(wrapped.contentBounds().w, 80);

    Canvas c(120, 40);
    c.fill(0, 0, 0);
    left.color = 0x00FF00;
    c.draw(left);
    int green = 0;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (Canvas::green(c.at(x, y)) > 200 && Canvas::red(c.at(x, y)) < 50) ++green;
    EXPECT_GT(green, 30);
}

TEST(Letterbox, FitsTheStageCentredAndIgnoresTheBars) {
    struct Case {
        int ww, wh;
        double scale;
        int left, top;
    };
    // The smaller ratio wins: 720 / 480 = 1.5 against 1280 / 800 = 1.6. The stage is then 1200
    // high, and the 80 left over are split into 40 above and 40 below.
    for (const Case& k : {Case{480, 800, 1, 0, 0}, Case{720, 1280, 1.5, 0, 40},
                          Case{1000, 800, 1, 260, 0}, Case{240, 800, 0.5, 0, 200}}) {
        SCOPED_TRACE(testing::Message() << k.ww << "x" << k.wh);
        const auto b = rt::Letterbox::fit(k.ww, k.wh, 480, 800);
        EXPECT_DOUBLE_EQ(b.scale, k.scale);
        EXPECT_EQ(b.left, k.left);
        EXPECT_EQ(b.top, k.top);
        // Half a window pixel inside the corner is 0.5 / scale on the stage, about 0.33 at scale
        // 1.5.
        const auto corner = b.toStage(b.left + 0.5, b.top + 0.5);
        ASSERT_TRUE(corner);
        EXPECT_NEAR(corner->x, 0.5 / k.scale, 1e-9);
        EXPECT_FALSE(b.toStage(b.left - 1, b.top + 1));
        // The lower edge is exclusive: top + height is already the first row outside.
        EXPECT_FALSE(b.toStage(b.left + 1, b.top + b.height));
    }
}

TEST(Renderer, WritePngReportsAFailure) {
    Canvas c(2, 2);
    testing::internal::CaptureStderr();
    // The directory does not exist, so the file cannot be created; the report has to name the
    // path.
    EXPECT_FALSE(rt::writePng(c.surface(), "/nonexistent-dir/x.png"));
    EXPECT_NE(testing::internal::GetCapturedStderr().find("/nonexistent-dir/x.png"),
              std::string::npos);
}

}  // namespace
