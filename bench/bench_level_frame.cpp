// One display frame of a level at 720 x 1280 (scale factor 1.5): the tower watch over every body,
// the slider turn, both world steps and the picture sync, with 20 and with 41 pieces on the
// screen, without and with drawing the whole stage. The pieces stand in four columns on a frozen
// (static) bottom row, as the freeze rule leaves a tower, and are kept awake, so that every frame
// solves their contacts: the worst case of a settling tower.

#include <benchmark/benchmark.h>
#include <cairo.h>

#include "level_screen.h"

namespace {

using bench::kHeight;
using bench::kWidth;
using bench::LevelScreen;

void BM_LevelFrame(benchmark::State& state) {
    const int pieces = int(state.range(0));
    const bool drawing = state.range(1) != 0;
    LevelScreen level(pieces);
    cairo_surface_t* surface = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, kWidth, kHeight);
    for (int i = 0; i < 30; ++i) level.frame();  // settle the stacks and warm the raster caches
    for (auto _ : state) {
        level.frame();
        if (drawing) {
            cairo_t* cr = cairo_create(surface);
            level.platform->stage.render(cr, rt::RenderPurpose::Animation);
            cairo_destroy(cr);
            cairo_surface_flush(surface);
        }
        benchmark::DoNotOptimize(latestPieceOf(level.view->model())->GetPosition());
    }
    state.counters["bodies"] = level.view->model().world()->GetBodyCount();
    cairo_surface_destroy(surface);
}

}  // namespace

BENCHMARK(BM_LevelFrame)
    ->ArgsProduct({{20, 41}, {0, 1}})
    ->ArgNames({"pieces", "drawing"})
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
