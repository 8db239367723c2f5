#include "runtime/platform.h"

#include <gtest/gtest.h>

#include "levels/level_geometry.h"

namespace {

// The screen is a virtual phone: its densities come from the logical screen, never from the
// monitor the window is on, so a HiDPI monitor neither shrinks the pieces nor stops the drift.
TEST(Platform, DensitiesAreThePhonesFromTheLogicalScreen) {
    struct Case {
        int width, height;
        int runtimeDpi;
        double screenDpi, scale;
    };
    const Case cases[] = {
        {480, 800, 160, 160, 1},
        {480, 854, 160, 160, 1},
        {720, 1280, 240, 240, 1.5},
        {1080, 1920, 320, 360, 320.0 / 240},
    };
    for (const Case& c : cases) {
        for (const bool headless : {true, false}) {
            rt::PlatformOptions o;
            o.width = c.width;
            o.height = c.height;
            o.headless = headless;
            // A device that has been told of a 280 DPI monitor.
            auto device = std::make_unique<rt::Device>();
            device->screenDpi = 280;
            rt::Platform p(o, std::move(device));
            EXPECT_EQ(p.device->runtimeDpi, c.runtimeDpi) << c.width;
            EXPECT_DOUBLE_EQ(p.device->screenDpi, c.screenDpi) << c.width;
            EXPECT_DOUBLE_EQ(
                kalvorin::scaleFactorFor(p.device->runtimeDpi, p.device->applicationDpi,
                                         p.device->screenDpi),
                c.scale)
                << c.width;
        }
    }
}

TEST(Platform, ExplicitDensitiesStand) {
    rt::PlatformOptions o;
    o.headless = true;
    o.dpi = 120;
    o.screenDpi = 300;
    rt::Platform p(o);
    EXPECT_EQ(p.device->runtimeDpi, 120);
    EXPECT_DOUBLE_EQ(p.device->screenDpi, 300);
}

}  // namespace
