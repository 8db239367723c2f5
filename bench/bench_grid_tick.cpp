// The level grid's set-up tick, 100 ms after the grid is shown: forty star pictures chosen from
// the store, the music, and the opening of tiles from the forty won-level keys. It runs between
// two frames, so it has to fit well inside one (16.7 ms). The tick reads each key once (82 reads)
// and updates forty tiles.
#include <benchmark/benchmark.h>

#include <optional>
#include <string>
#include <vector>

#include "app/KalvorinSettings.h"
#include "runtime/platform.h"
#include "runtime/settings/settings.h"
#include "runtime/store/store.h"
#include "views/chooseLevel.h"

namespace {

// A headless platform with an in-memory store (reads come from memory with a store file too),
// the game's default settings (the grid reads the score server's address from them) and one grid
// on it.
class BenchGrid {
  public:
    explicit BenchGrid(bool played) : platform_(headless()) {
        platform_.ctx.store = &store_;
        platform_.ctx.settings = &settings_;
        store_.set("sound", "an");
        store_.set("active", "yes");
        if (played)
            for (int level = 1; level <= 40; ++level) {
                const std::string n = std::to_string(level);
                store_.set("Lvl" + n, 1);
                store_.set("punktelvl" + n, level % 4);
                store_.set("punkteFuerLevel" + n, 500 + level);
            }
        grid_.emplace(platform_.ctx);
    }
    ~BenchGrid() { grid_.reset(); }
    chooseLevel& grid() { return *grid_; }
    rt::Store& store() { return store_; }

  private:
    static rt::PlatformOptions headless() {
        rt::PlatformOptions o;
        o.headless = true;
        return o;
    }
    rt::Store store_;
    rt::Settings settings_{KalvorinSettings::definitions()};
    rt::Platform platform_;
    std::optional<chooseLevel> grid_;
};

void BM_GridTick(benchmark::State& state) {
    BenchGrid bench(state.range(0) != 0);
    for (auto _ : state) bench.grid().setAlpha();
}
// 0: a fresh store (every key reads as no value); 1: all forty levels won, stars stored.
BENCHMARK(BM_GridTick)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

// The store's side alone: 204 reads of the keys the tick reads (the stars, the won levels,
// "active" and "sound", taken in turn), the most the tick was ever allowed.
void BM_Store204TickReads(benchmark::State& state) {
    BenchGrid bench(true);
    std::vector<std::string> tickKeys = {"active", "sound"};
    for (int level = 1; level <= 40; ++level) {
        tickKeys.push_back("punktelvl" + std::to_string(level));
        tickKeys.push_back("Lvl" + std::to_string(level));
    }
    std::vector<std::string> reads;
    for (size_t i = 0; i < 204; ++i) reads.push_back(tickKeys[i % tickKeys.size()]);
    for (auto _ : state)
        for (const std::string& key : reads) benchmark::DoNotOptimize(bench.store().get(key));
}
BENCHMARK(BM_Store204TickReads)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
