// The progress store's two operations: a read comes from memory and must be cheap enough for
// the frame loop (a screen reads up to about 200 keys in one tick); a write is committed and
// synced to the disk before it returns, so its cost is the file system's.
#include <benchmark/benchmark.h>
#include <stdlib.h>

#include <filesystem>
#include <optional>
#include <string>

#include "runtime/store/readings.h"
#include "runtime/store/store.h"

namespace {

// A store file in a fresh temporary directory, filled like a store after some play.
class BenchStore {
  public:
    BenchStore() {
        std::string pattern = (std::filesystem::temp_directory_path() / "kalvorin-bench-XXXXXX");
        directory_ = mkdtemp(pattern.data());
        store_.emplace(directory_ / "progress.db");
        for (int level = 1; level <= 40; ++level) {
            const std::string n = std::to_string(level);
            store_->set("Lvl" + n, 1);
            store_->set("Pointslvl" + n, 30 + level);
            store_->set("punkteFuerLevel" + n, 500 + level);
            store_->set("punktelvl" + n, level % 3 + 1);
        }
        store_->set("sound", "an");
        store_->set("active", "yes");
    }
    ~BenchStore() {
        store_.reset();
        std::filesystem::remove_all(directory_);
    }
    rt::Store& store() { return *store_; }

  private:
    std::filesystem::path directory_;
    std::optional<rt::Store> store_;
};

void BM_StoreRead(benchmark::State& state) {
    BenchStore bench;
    for (auto _ : state) {
        benchmark::DoNotOptimize(rt::equalsText(bench.store().get("sound"), "an"));
    }
}
BENCHMARK(BM_StoreRead);

void BM_StoreWrite(benchmark::State& state) {
    BenchStore bench;
    double count = 0;
    for (auto _ : state) {
        benchmark::DoNotOptimize(bench.store().set("winner", ++count));
    }
}
BENCHMARK(BM_StoreWrite)->Unit(benchmark::kMillisecond);

// The six keys of a win in one batch: one commit, so about the cost of one write above.
void BM_StoreWinBatch(benchmark::State& state) {
    BenchStore bench;
    double count = 0;
    for (auto _ : state) {
        const rt::Store::Batch win(bench.store());
        ++count;
        for (const char* key :
             {"Lvl7", "winner", "fastest", "Pointslvl7", "punkteFuerLevel7", "punktelvl7"}) {
            bench.store().set(key, count);
        }
    }
}
BENCHMARK(BM_StoreWinBatch)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
