// Drawing a level's frame at 720 x 1280 (scale factor 1.5) with a tower of 41 pieces, beside the
// cost of one full-screen copy (720 x 1280 x 4 bytes) measured in the same run: a resting frame
// (the tower stands, only the hanging piece slides) and a collapse (every piece of the tower
// turning at once). The world is not stepped: only the drawing is timed. Run with
// --benchmark_enable_random_interleaving=true on a busy machine, and compare medians.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include <cmath>
#include <cstring>
#include <vector>

#include "level_screen.h"

namespace {

using bench::kHeight;
using bench::kWidth;

constexpr int kTowerPieces = 41;

// The window's frame buffer: an opaque image the stage is drawn into.
struct Screen {
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_RGB24, kWidth, kHeight);
    ~Screen() { cairo_surface_destroy(surface); }
    void draw(const rt::Stage& stage) {
        cairo_t* cr = cairo_create(surface);
        stage.render(cr, rt::RenderPurpose::Animation);
        cairo_destroy(cr);
        cairo_surface_flush(surface);
        benchmark::DoNotOptimize(cairo_image_surface_get_data(surface));
    }
};

void BM_FullScreenCopy(benchmark::State& state) {
    std::vector<std::uint32_t> from(size_t(kWidth) * kHeight, 0xFF336699), to(from.size());
    for (auto _ : state) {
        std::memcpy(to.data(), from.data(), from.size() * sizeof(std::uint32_t));
        benchmark::DoNotOptimize(to.data());
        benchmark::ClobberMemory();
    }
}

void BM_RestingFrame(benchmark::State& state) {
    bench::LevelScreen level(kTowerPieces);
    for (int i = 0; i < 30; ++i) level.frame();  // settle the tower and warm the caches
    rt::DisplayObject& hanging = *level.pictureOf(latestPieceOf(level.view->model()));
    const double home = hanging.x;
    Screen screen;
    int frame = 0;
    for (auto _ : state) {
        hanging.x = home + std::fmod(1.3 * ++frame, 200);
        screen.draw(level.platform->stage);
    }
}

void BM_CollapseFrame(benchmark::State& state) {
    bench::LevelScreen level(kTowerPieces);
    for (int i = 0; i < 30; ++i) level.frame();
    const auto pieces = level.towerPictures();
    std::vector<double> rest;
    for (auto* p : pieces) rest.push_back(p->y);
    Screen screen;
    int frame = 0;
    for (auto _ : state) {
        ++frame;
        for (size_t i = 0; i < pieces.size(); ++i) {
            // Each turns and sways at its own pace, as in a real collapse (but stays in view).
            pieces[i]->rotation += 0.7 + 0.05 * double(i % 7);
            pieces[i]->y = rest[i] + 20 * std::sin(0.05 * frame + double(i));
        }
        screen.draw(level.platform->stage);
    }
    state.counters["pieces"] = double(pieces.size());
}

BENCHMARK(BM_FullScreenCopy)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_RestingFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);
BENCHMARK(BM_CollapseFrame)
    ->Unit(benchmark::kMillisecond)
    ->Repetitions(5)
    ->ReportAggregatesOnly(true);

}  // namespace

BENCHMARK_MAIN();
