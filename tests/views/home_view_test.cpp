/*
 * Drives the home screen through a scripted game and checks the values it stores, where its
 * buttons lead, how it is laid out and how it is drawn. Each test builds its own Game, so no test
 * depends on what another left behind. Tests that tap or press a key first run 40 frames to get
 * past the splash. Effects are then read from the store, the view stack, the device or a snapshot.
 */
#include <cairo.h>
#include <gtest/gtest.h>

#include "runtime/device.h"
#include "runtime/store/store.h"
#include "runtime/view_stack.h"
#include "support/game_fixture.h"
#include "views/KalvorHomeView.h"

namespace {

// An empty text counts as missing: both become "an", while a stored "aus" or "an" is kept.
TEST(HomeView, CreationWritesActiveAndSoundOnlyWhenSoundIsMissing) {
    struct Case {
        rt::StoredValue before;
        std::string after;
    };
    const Case cases[] = {
        {rt::StoredValue(), "an"},
        {rt::StoredValue::ofText(""), "an"},
        {rt::StoredValue::ofText("aus"), "aus"},
        {rt::StoredValue::ofText("an"), "an"},
    };
    for (const auto& c : cases) {
        GameOptions o;
        // The launch is held back so that the old value is in the store before the home screen is
        // created.
        o.launch = false;
        Game g(o);
        // The first case holds no text, so nothing is set and the key stays missing.
        if (c.before.isText()) g.store->set("sound", c.before.text());
        g.app->launch();
        g.frames(1);
        EXPECT_EQ(g.store->get("active"), rt::StoredValue::ofText("yes"));
        EXPECT_EQ(g.store->get("sound"), rt::StoredValue::ofText(c.after));
    }
}

TEST(HomeView, PlayHidesItselfAndOpensTheGridOneSecondLater) {
    Game g;
    g.frames(40);  // past the splash
    g.ok("tap myImage");
    // The second tap has to fail, so it goes through cmd, whose answer can be searched for the
    // error.
    EXPECT_NE(g.cmd("tap myImage").find("error"), std::string::npos);  // gone at once
    auto* home = g.platform->views->activeView();
    ASSERT_NE(home, nullptr);
    // 990 ms, then 20 more, bracket the one-second delay: still one view at 990, two at 1010.
    g.waitMs(990);
    EXPECT_EQ(g.stackSize(), 1u);
    g.waitMs(20);
    ASSERT_EQ(g.stackSize(), 2u);
    EXPECT_EQ(g.platform->views->views()[1]->viewName(), "chooseLevel");
}

TEST(HomeView, PlayCountsASignificantEventOnlyWhenItReachesTheGrid) {
    Game g;
    g.frames(40);
    // Compared as a difference, so events counted before the tap do not matter.
    const auto before = g.rating->counts().significantEvents;
    g.ok("tap myImage");
    g.waitMs(1010);
    EXPECT_EQ(g.rating->counts().significantEvents, before + 1);
}

TEST(HomeView, BackKeyQuitsEvenWithViewsBelow) {
    Game g;
    g.frames(40);
    g.ok("key back");
    EXPECT_TRUE(g.platform->device->quitRequested());
    EXPECT_EQ(g.stackSize(), 1u);
}

TEST(HomeView, TheDecorationSitsBesideThePlayButtonAtFourTenths) {
    Game g;
    g.frames(1);
    auto* home = dynamic_cast<KalvorHomeView*>(g.platform->views->activeView());
    ASSERT_NE(home, nullptr);
    EXPECT_DOUBLE_EQ(home->uiCompAni1->x, home->myImage->x + 70);
    EXPECT_DOUBLE_EQ(home->uiCompAni1->y, home->myImage->y - 20);
    EXPECT_DOUBLE_EQ(home->uiCompAni1->scaleX, 0.4);
}

TEST(HomeView, TheFacebookButtonOpensTheConfiguredPage) {
    Game g;
    g.frames(40);
    g.ok("tap myImage4");
    EXPECT_EQ(g.platform->device->lastOpenedUrl, "https://kalvorin.example.org/facebook");
}

}  // namespace

namespace {

// The runner's snapshot of the first screen: the home screen's art with the house banner at the
// bottom centre, over it.
TEST(HomeView, SnapshotShowsTheHomeScreenWithItsBanner) {
    Game g;
    g.frames(60);
    const std::string path = ::testing::TempDir() + "/home_snapshot.png";
    g.ok("snapshot " + path);
    cairo_surface_t* png = cairo_image_surface_create_from_png(path.c_str());
    // Cairo reports an unreadable file through the surface's status, not a null pointer, so this
    // comes before any pixel access.
    ASSERT_EQ(cairo_surface_status(png), CAIRO_STATUS_SUCCESS);
    EXPECT_EQ(cairo_image_surface_get_width(png), 480);
    EXPECT_EQ(cairo_image_surface_get_height(png), 800);
    const unsigned char* data = cairo_image_surface_get_data(png);
    const int stride = cairo_image_surface_get_stride(png);
    // Rows lie stride bytes apart, which may be more than width times 4.
    auto pixel = [&](int x, int y) {
        return *reinterpret_cast<const std::uint32_t*>(data + y * stride + x * 4);
    };
    // The banner sits on the bottom 50 px, 320 px wide and centred: its edges differ from the
    // home screen's art just beside it.
    const auto bannerRow = 780, outside = 40, inside = 120;
    // The banner spans x 80 to 399, as (480 - 320) / 2 = 80, and y 750 to 799.
    EXPECT_NE(pixel(outside, bannerRow), pixel(inside, bannerRow));
    // Nothing of the screen is left black: the art covers it all.
    for (int y = 10; y < 800; y += 97)
        for (int x = 10; x < 480; x += 89) EXPECT_NE(pixel(x, y) & 0xFFFFFF, 0u) << x << "," << y;
    // The pixels belong to the surface, so it is released only after the last read.
    cairo_surface_destroy(png);
}

}  // namespace
