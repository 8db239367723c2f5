// The slide between two views: the leaving view slides out while the entering one slides in, so
// that no frame of it shows black where a view should be.
#include <cairo.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <stdexcept>

#include "runtime/pixels.h"
#include "runtime/platform.h"
#include "runtime/scratch_dir.h"
#include "support/game_fixture.h"

namespace {

class Plain : public rt::View {
  public:
    Plain(rt::Context& c, long colour) : View(c) { backgroundColor = colour; }
    std::string viewName() const override { return "Plain"; }
};

struct Columns {
    int leaving = 0, entering = 0, black = 0;
};

// Samples every column at mid height: which view it shows.
Columns columnsOf(const Canvas& c, int width, int height) {
    Columns out;
    for (int x = 0; x < width; ++x) {
        const std::uint32_t p = c.at(x, height / 2);
        if (Canvas::red(p) > 200 && Canvas::blue(p) < 50)
            ++out.leaving;
        else if (Canvas::blue(p) > 200 && Canvas::red(p) < 50)
            ++out.entering;
        else if ((p & 0xFFFFFF) == 0)
            ++out.black;
    }
    return out;
}

TEST(Slide, MidSlideShowsPartsOfBothViewsAndNoBlackColumn) {
    rt::PlatformOptions o;
    o.headless = true;
    rt::Platform p(o);
    p.views->registerView("Red",
                          [](rt::Context& c) { return std::make_unique<Plain>(c, 0xFF0000); });
    p.views->registerView("Blue",
                          [](rt::Context& c) { return std::make_unique<Plain>(c, 0x0000FF); });
    p.clock.dispatch([&] { p.views->pushView("Red"); });
    p.clock.advanceMs(400);

    const int w = p.stage.width(), h = p.stage.height();
    for (const bool forward : {true, false}) {
        p.clock.dispatch([&] {
            if (forward)
                p.views->pushView("Blue");
            else
                p.views->popView();
        });
        double now = 0;
        for (const double at : {20.0, 100.0, 200.0}) {
            p.clock.advanceMs(at - now);
            now = at;
            ASSERT_TRUE(p.views->inTransition());
            Canvas c(w, h);
            c.fill(0, 0, 0);
            c.draw(p.stage.root());
            const Columns cols = columnsOf(c, w, h);
            // After a push the red view leaves; after the pop it is the one coming back.
            const int out = forward ? cols.leaving : cols.entering;
            const int in = forward ? cols.entering : cols.leaving;
            EXPECT_GT(out, 0) << "at " << at << " ms";
            EXPECT_GT(in, 0) << "at " << at << " ms";
            EXPECT_EQ(cols.black, 0) << "at " << at << " ms";
            EXPECT_GE(out + in, w - 1) << "at " << at << " ms";  // one blended seam column
        }
        p.clock.advanceMs(300);
        EXPECT_FALSE(p.views->inTransition());
    }
    p.views.reset();
}

}  // namespace

namespace {

struct Png {
    cairo_surface_t* s;
    explicit Png(const std::string& path) : s(cairo_image_surface_create_from_png(path.c_str())) {}
    ~Png() { cairo_surface_destroy(s); }
    std::uint32_t at(int x, int y) const {
        const unsigned char* d = cairo_image_surface_get_data(s);
        return *reinterpret_cast<const std::uint32_t*>(d + y * cairo_image_surface_get_stride(s) +
                                                       x * 4) &
               0xFFFFFF;
    }
    int width() const { return cairo_image_surface_get_width(s); }
    int height() const { return cairo_image_surface_get_height(s); }
};

// Through the runner: a snapshot in the middle of the slide from the home screen into the grid
// shows neither of the two screens whole and no column that is black from top to bottom.
TEST(Slide, ARunnerSnapshotMidSlideShowsBothScreens) {
    ScratchDir dir;
    Game g;
    g.frames(40);
    g.ok("snapshot " + (dir / "home.png").string());
    g.ok("tap myImage");
    int frames = 0;
    while (!g.platform->views->inTransition() && frames++ < 300) g.frames(1);
    ASSERT_TRUE(g.platform->views->inTransition());
    g.waitMs(60);
    g.ok("snapshot " + (dir / "mid.png").string());
    g.waitMs(500);
    g.ok("snapshot " + (dir / "grid.png").string());

    const Png home((dir / "home.png").string()), mid((dir / "mid.png").string()),
        grid((dir / "grid.png").string());
    ASSERT_EQ(cairo_surface_status(mid.s), CAIRO_STATUS_SUCCESS);
    int blackColumns = 0, likeHome = 0, likeGrid = 0;
    for (int x = 0; x < mid.width(); ++x) {
        bool black = true;
        for (int y = 0; y < mid.height(); y += 8) black = black && mid.at(x, y) == 0;
        blackColumns += black;
        likeHome += mid.at(x, 300) == home.at(x, 300);
        likeGrid += mid.at(x, 300) == grid.at(x, 300);
    }
    EXPECT_EQ(blackColumns, 0);
    EXPECT_LT(likeHome, mid.width() * 9 / 10);
    EXPECT_LT(likeGrid, mid.width() * 9 / 10);
}

}  // namespace

namespace {

// A level slides in with its sky and ground already laid: its world and stopwatch wait for the
// slide's end, its scenery does not, so no column of the slide from the grid is black.
TEST(Slide, ALevelSlidesInWithItsScenery) {
    ScratchDir dir;
    Game g;
    g.frames(40);
    g.ok("tap myImage");
    int frames = 0;
    while (!g.platform->views->inTransition() && frames++ < 300) g.frames(1);
    g.waitMs(500);
    ASSERT_FALSE(g.platform->views->inTransition());
    g.ok("tap lvl1");
    frames = 0;
    while (!g.platform->views->inTransition() && frames++ < 300) g.frames(1);
    ASSERT_TRUE(g.platform->views->inTransition());
    g.waitMs(150);
    g.ok("snapshot " + (dir / "mid.png").string());

    const Png mid((dir / "mid.png").string());
    ASSERT_EQ(cairo_surface_status(mid.s), CAIRO_STATUS_SUCCESS);
    int blackColumns = 0;
    for (int x = 0; x < mid.width(); ++x) {
        bool black = true;
        for (int y = 0; y < mid.height(); y += 8) black = black && mid.at(x, y) == 0;
        blackColumns += black;
    }
    EXPECT_EQ(blackColumns, 0);
}

}  // namespace

namespace {

// A control of the runner's state by its id.
Json controlOf(const Json& state, const std::string& id) {
    for (const Json& c : state["controls"].arr())
        if (c["id"].str() == id) return c;
    throw std::runtime_error("no control " + id);
}

void waitForSlide(Game& g) {
    int frames = 0;
    while (!g.platform->views->inTransition() && frames++ < 300) g.frames(1);
    ASSERT_TRUE(g.platform->views->inTransition());
}

// The grid slides in with its total and a level with its golden base block standing on the
// ground, while the level's world and stopwatch still wait for the slide's end.
TEST(Slide, TheGridsTotalAndTheBaseBlockComeWithTheSlide) {
    ScratchDir dir;
    Game g;
    g.frames(40);
    g.store->set("punkteFuerLevel1", 120.0);
    g.store->set("punkteFuerLevel2", 35.0);
    g.ok("tap myImage");
    waitForSlide(g);
    g.waitMs(100);
    const Json gridMid = g.state();
    ASSERT_TRUE(gridMid["transition"].boolean());
    EXPECT_EQ(gridMid["grid"]["total"].str(), "155");
    EXPECT_GT(controlOf(gridMid, "pointsLbl")["w"].num(), 20);
    g.waitMs(500);

    g.ok("tap lvl1");
    waitForSlide(g);
    g.waitMs(150);
    const Json mid = g.state();
    ASSERT_TRUE(mid["transition"].boolean());
    EXPECT_EQ(mid["level"]["stopwatch"].num(), 0);
    auto hasBaseBlockBody = [](const Json& state) {
        for (const Json& b : state["level"]["bodies"].arr())
            if (b["kind"].str() == "baseBlock") return true;
        return false;
    };
    EXPECT_FALSE(hasBaseBlockBody(mid));
    const Json blockMid = controlOf(mid, "baseBlock");
    EXPECT_TRUE(blockMid["visible"].boolean());
    const double slidOffset = g.platform->views->activeView()->x;
    EXPECT_GT(slidOffset, 20);
    g.ok("snapshot " + (dir / "mid.png").string());

    // The golden block, not the black backdrop, fills its box on the screen mid-slide.
    const Png png((dir / "mid.png").string());
    int golden = 0, sampled = 0;
    for (int y = int(blockMid["y"].num()) + 5; y < blockMid["y"].num() + blockMid["h"].num() - 5;
         y += 3)
        for (int x = int(blockMid["x"].num()) + 5;
             x < std::min<double>(png.width(), blockMid["x"].num() + blockMid["w"].num() - 5);
             x += 3) {
            const std::uint32_t p = png.at(x, y);
            ++sampled;
            golden += ((p >> 16) & 0xFF) > 150 && ((p >> 8) & 0xFF) > 90 && (p & 0xFF) < 120;
        }
    ASSERT_GT(sampled, 50);
    EXPECT_GT(golden, sampled / 3);

    // Once the slide has ended the block stands where it stood, the slide's offset aside.
    g.waitMs(500);
    const Json settled = g.state();
    ASSERT_FALSE(settled["transition"].boolean());
    const Json block = controlOf(settled, "baseBlock");
    EXPECT_NEAR(block["x"].num() + slidOffset, blockMid["x"].num(), 0.5);
    EXPECT_DOUBLE_EQ(block["y"].num(), blockMid["y"].num());
    EXPECT_DOUBLE_EQ(block["h"].num(), blockMid["h"].num());
    EXPECT_TRUE(hasBaseBlockBody(settled));
}

}  // namespace
