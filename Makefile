# make run  — install what is missing, build, start the game
# make test — install what is missing, build twice (plain and with sanitizers), run every test
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
ARGS ?=
# cmake --build runs make again in the build tree: its "Entering directory" lines tell nothing
# here, and neither do its "Built target" lines (a build that has work prints what it compiles).
MAKEFLAGS += --no-print-directory
CONFIGURE = -DKALVORIN_WERROR=ON -DCMAKE_TARGET_MESSAGES=OFF

.PHONY: deps build build-asan run test bench bench-smoke clean

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKALVORIN_SANITIZE=ON $(CONFIGURE) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: build
	./$(BUILD)/kalvorin $(ARGS)

test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Every benchmark once, briefly: a benchmark that crashes fails; the figures are not judged.
bench-smoke: build
	@set -e; for b in $(BUILD)/bench/bench_*; do echo "== $$b"; \
		$$b --benchmark_min_time=0.001 --benchmark_repetitions=1 >/dev/null; done

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
