// One display frame of a level's model alone, with no screen: the tower watch over every body,
// the slider turn and both world steps, on the tower the level screen's benchmarks use (20 and
// 41 pieces). Set beside BM_LevelFrame, it shows how much of a frame is physics and rules.

#include <benchmark/benchmark.h>

#include "levels/defs/level_table.h"
#include "levels/level_geometry.h"
#include "runtime/clock.h"
#include "tower_scene.h"

namespace {

constexpr int kLevel = 2;
constexpr double kScale = 1.5;

void BM_LevelModelFrame(benchmark::State& state) {
    rt::Clock clock;
    kalvorin::LevelModel model(clock, [] { return 0.5; });
    model.setLevel(kalvorin::LevelTable::instance().row(kLevel),
                   {bench::kWidth / 2, bench::kHeight, kScale, kalvorin::sliderMotorForceFor(160)});
    model.build();
    model.hangFirstPiece();
    bench::stackTower(model, int(state.range(0)));
    for (int i = 0; i < 30; ++i) {  // settle the stacks
        bench::keepAwake(model);
        model.frame();
    }
    for (auto _ : state) {
        bench::keepAwake(model);
        model.frame();
        benchmark::DoNotOptimize(latestPieceOf(model)->GetPosition());
    }
    state.counters["bodies"] = model.world()->GetBodyCount();
}

}  // namespace

BENCHMARK(BM_LevelModelFrame)->Arg(20)->Arg(41)->Unit(benchmark::kMicrosecond);

BENCHMARK_MAIN();
