// The slide between two views: the leaving view slides out while the entering one slides in, so
// that no frame of it shows black where a view should be.
#include <gtest/gtest.h>

#include "runtime/pixels.h"
#include "runtime/platform.h"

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
