// The home screen: one full screen drawn at phone sizes, and start-up to the first drawn frame.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <sstream>

#include "app/Kalvorin.h"
#include "app/KalvorinSettings.h"
#include "runtime/ads.h"
#include "runtime/platform.h"
#include "runtime/rating/rating_prompt.h"
#include "runtime/settings/settings.h"
#include "runtime/social.h"
#include "runtime/store/store.h"

namespace {

// Member order carries the teardown: members are destroyed in reverse, so ads goes before the
// platform whose stage it was built on, and rating goes before the stream it was given. Keep app
// last and store and settings first, since app is built on them.
struct Home {
    explicit Home(int w, int h) {
        rt::PlatformOptions o;
        o.headless = true;
        o.width = w;
        o.height = h;
        platform = std::make_unique<rt::Platform>(o);
        ads = std::make_unique<rt::Ads>(platform->stage, "bannerHouse");
        // Views are registered before launch(), so that they are known by the time the app starts.
        registerViews(*platform);
        app = std::make_unique<Kalvorin>(*platform, store, settings,
                                         KalvorinSettings::from(settings), social, rating, *ads);
        app->launch();
    }
    ~Home() {
        // The app goes first, then the views, both while the platform, ads, store and settings
        // still exist. Left to the members' own destruction, the views would go only with the
        // platform, after ads.
        app.reset();
        platform->views.reset();
    }
    rt::Store store;
    rt::Settings settings{KalvorinSettings::definitions()};
    std::ostringstream quiet;
    rt::RatingPrompt rating{std::filesystem::path(), quiet};
    rt::UnsupportedSocial social;
    std::unique_ptr<rt::Platform> platform;
    std::unique_ptr<rt::Ads> ads;
    std::unique_ptr<Kalvorin> app;
};

// Each call makes a new context, so the scale starts from identity and does not build up from
// frame to frame. The flush completes pending drawing, so its cost falls inside the timed call.
void drawInto(rt::Stage& stage, cairo_surface_t* surface, double scale) {
    cairo_t* cr = cairo_create(surface);
    cairo_scale(cr, scale, scale);
    stage.render(cr);
    cairo_destroy(cr);
    cairo_surface_flush(surface);
}

// The logical screen is 480 x 800 in both; the larger one is drawn at 2.25 device pixels per px,
// as a 1080 x 1920 window shows it.
void BM_HomeScreenFrame(benchmark::State& state) {
    const int pixelW = int(state.range(0)), pixelH = int(state.range(1));
    Home home(480, 800);
    home.platform->clock.runFrames(60);  // past the splash
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, pixelW, pixelH);
    // The scale comes from the width alone: 1080 / 480.0 = 2.25, which maps the 800 logical rows
    // to 1800 device rows.
    drawInto(home.platform->stage, surface, pixelW / 480.0);  // warm the picture caches
    for (auto _ : state) {
        home.platform->clock.runFrames(1);
        drawInto(home.platform->stage, surface, pixelW / 480.0);
    }
    cairo_surface_destroy(surface);
}
BENCHMARK(BM_HomeScreenFrame)->Args({480, 800})->Args({1080, 1920})->Unit(benchmark::kMillisecond);

void BM_StartupToFirstFrame(benchmark::State& state) {
    for (auto _ : state) {
        // Home is built inside the loop, so an iteration times construction, launch, one clock
        // frame, the first drawing and also the teardown at the closing brace.
        Home home(480, 800);
        home.platform->clock.runFrames(1);
        cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, 480, 800);
        drawInto(home.platform->stage, surface, 1);
        cairo_surface_destroy(surface);
    }
}
BENCHMARK(BM_StartupToFirstFrame)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
