// The look of a resting tower, pixel for pixel: against a picture kept from before the drawing
// was made faster, and after a collapse, once every piece has come to rest again.
//
// KALVORIN_WRITE_GOLDEN=1 writes the kept picture instead of comparing with it.

#include <cairo.h>
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <string>
#include <vector>

#include "levels/body_tag.h"
#include "levels/level_fixture.h"
#include "runtime/stage.h"

namespace {

using kalvorin::LevelView;

const std::string kGolden = std::string(KALVORIN_TEST_DIR) + "/levels/golden/resting_tower.png";

// Every kind of single piece standing still, some leaning as a collapse leaves them, at the
// phone-sized screen of scale factor 1.5.
struct RestingTower {
    LevelFixture level{2, {720, 1280, 240, 160, false}};
    std::vector<rt::DisplayObject*> pieces;

    RestingTower() {
        struct Place {
            void (kalvorin::LevelModel::*add)();
            double x, y, degrees;
        };
        const Place places[] = {
            {&kalvorin::LevelModel::addNewBox, 130, 900, 0},
            {&kalvorin::LevelModel::addNewBoxLong, 330, 930, 3},
            {&kalvorin::LevelModel::addNewBoxSmall, 560, 940, -17},
            {&kalvorin::LevelModel::addNewTriangle, 150, 740, 0},
            {&kalvorin::LevelModel::addNewSmallCircle, 360, 780, 0},
            {&kalvorin::LevelModel::addNewBoxLongBreit, 540, 760, -8},
            {&kalvorin::LevelModel::addNewTriangleGespiegelt, 250, 600, 33},
            {&kalvorin::LevelModel::addNewBox, 470, 560, 45},
            {&kalvorin::LevelModel::addNewBoxSmall, 120, 520, 90},
            {&kalvorin::LevelModel::addNewBox, 360, -200, 10},
        };
        LevelView& v = level.view();
        for (const Place& p : places) {
            b2Body* hanging = latestPieceOf(v.model());
            b2PrismaticJoint* joint = sliderOf(v.model());
            (v.model().*p.add)();
            v.model().world()->DestroyJoint(joint);
            hanging->SetTransform(b2Vec2(float(p.x / 30), float(p.y / 30)),
                                  float(p.degrees * M_PI / 180));
            hanging->SetType(b2_staticBody);
            pieces.push_back(v.pictureOf(hanging).get());
        }
        level.frames(3);
    }

    // The screen as the window would show it, or as a snapshot (a still) shows it.
    cairo_surface_t* draw(rt::RenderPurpose purpose) {
        cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 720, 1280);
        cairo_t* cr = cairo_create(s);
        cairo_set_source_rgb(cr, 0, 0, 0);
        cairo_paint(cr);
        level.platform.stage.render(cr, purpose);
        cairo_destroy(cr);
        cairo_surface_flush(s);
        return s;
    }
};

struct Difference {
    int worst = 0;        // the largest difference of one channel
    double farShare = 0;  // the share of pixels with a channel more than 40 apart
};

Difference compare(cairo_surface_t* a, cairo_surface_t* b) {
    Difference d;
    const int w = cairo_image_surface_get_width(a), h = cairo_image_surface_get_height(a);
    EXPECT_EQ(w, cairo_image_surface_get_width(b));
    EXPECT_EQ(h, cairo_image_surface_get_height(b));
    if (w != cairo_image_surface_get_width(b) || h != cairo_image_surface_get_height(b))
        return {255, 1};
    long far = 0;
    for (int y = 0; y < h; ++y) {
        auto row = [y](cairo_surface_t* s) {
            return reinterpret_cast<const std::uint32_t*>(cairo_image_surface_get_data(s) +
                                                          y * cairo_image_surface_get_stride(s));
        };
        const std::uint32_t *ra = row(a), *rb = row(b);
        for (int x = 0; x < w; ++x) {
            int pixelWorst = 0;
            for (int shift : {0, 8, 16, 24})
                pixelWorst = std::max(pixelWorst, std::abs(int((ra[x] >> shift) & 0xFF) -
                                                           int((rb[x] >> shift) & 0xFF)));
            d.worst = std::max(d.worst, pixelWorst);
            if (pixelWorst > 40) ++far;
        }
    }
    d.farShare = double(far) / (double(w) * h);
    return d;
}

// Rounding of blends done in another order may move a channel by a level or two, no more.
constexpr int kTolerance = 2;

TEST(RestingTower, LooksAsItAlwaysDid) {
    RestingTower tower;
    cairo_surface_t* now = tower.draw(rt::RenderPurpose::Animation);
    if (std::getenv("KALVORIN_WRITE_GOLDEN")) {
        ASSERT_EQ(cairo_surface_write_to_png(now, kGolden.c_str()), CAIRO_STATUS_SUCCESS);
        cairo_surface_destroy(now);
        GTEST_SKIP() << "wrote " << kGolden;
    }
    cairo_surface_t* kept = cairo_image_surface_create_from_png(kGolden.c_str());
    ASSERT_EQ(cairo_surface_status(kept), CAIRO_STATUS_SUCCESS) << kGolden;
    EXPECT_LE(compare(now, kept).worst, kTolerance);
    // A second frame, from the kept sprites and the prepared backdrop, is the same.
    cairo_surface_t* again = tower.draw(rt::RenderPurpose::Animation);
    EXPECT_LE(compare(again, kept).worst, kTolerance);
    cairo_surface_destroy(again);
    cairo_surface_destroy(kept);
    cairo_surface_destroy(now);
}

TEST(RestingTower, IsSharpAgainOnceACollapseIsOver) {
    RestingTower tower;
    cairo_surface_t* before = tower.draw(rt::RenderPurpose::Still);
    std::vector<double> rest;
    for (auto* p : tower.pieces) rest.push_back(p->rotation);
    for (int frame = 1; frame <= 4; ++frame) {
        for (auto* p : tower.pieces) p->rotation += 2.5;
        cairo_surface_destroy(tower.draw(rt::RenderPurpose::Animation));
    }
    // Mid-turn, the window's quick drawing puts every piece where a still would.
    cairo_surface_t* turning = tower.draw(rt::RenderPurpose::Animation);
    cairo_surface_t* turningStill = tower.draw(rt::RenderPurpose::Still);
    EXPECT_LT(compare(turning, turningStill).farShare, 0.01);
    // Back at rest: the first frame sees them stop, the next one shows them sharp.
    for (size_t i = 0; i < rest.size(); ++i) tower.pieces[i]->rotation = rest[i];
    cairo_surface_destroy(tower.draw(rt::RenderPurpose::Animation));
    cairo_surface_t* after = tower.draw(rt::RenderPurpose::Animation);
    EXPECT_LE(compare(after, before).worst, kTolerance);
    for (auto* s : {before, turning, turningStill, after}) cairo_surface_destroy(s);
}

}  // namespace
