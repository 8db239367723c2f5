# make run  — install what is missing, build the game, start it
# make test — install what is missing, build twice (plain and with sanitizers), run every test
JOBS ?= $(shell nproc)
BUILD ?= build
ASAN_BUILD ?= build-asan
ARGS ?=
# cmake --build runs make again in the build tree: its "Entering directory" lines tell nothing
# here, and neither do its "Built target" lines (a build that has work prints what it compiles).
MAKEFLAGS += --no-print-directory
CONFIGURE = -DKALVORIN_WERROR=ON -DCMAKE_TARGET_MESSAGES=OFF

.PHONY: deps game-deps game build build-asan run test bench bench-smoke skipped-tests clean

deps:
	@scripts/install-deps

game-deps:
	@scripts/install-deps --game

# The game alone, for playing: only its own targets are built. A build tree made here leaves the
# tests out (and so needs none of their packages); one that `make build` made keeps them.
game: game-deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CONFIGURE) \
		$(if $(wildcard $(BUILD)/CMakeCache.txt),,-DBUILD_TESTING=OFF) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kalvorin

build: deps
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DBUILD_TESTING=ON $(CONFIGURE) >/dev/null
	@cmake --build $(BUILD) -j $(JOBS)

build-asan: deps
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKALVORIN_SANITIZE=ON -DBUILD_TESTING=ON $(CONFIGURE) >/dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

run: game
	./$(BUILD)/kalvorin $(ARGS)

# Each run's report, every test's output included, is Testing/results.xml in its build tree.
test: build build-asan
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit Testing/results.xml
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS) --output-junit Testing/results.xml

bench: build
	@for b in $(BUILD)/bench/bench_*; do echo "== $$b"; $$b; done

# Every benchmark once, briefly: a benchmark that crashes fails; the figures are not judged. One
# line a benchmark; what a failing one printed is shown in full.
bench-smoke: build
	@status=0; for b in $(BUILD)/bench/bench_*; do \
		if out=$$($$b --benchmark_min_time=0.001 --benchmark_repetitions=1 2>&1); then \
			echo "bench-smoke: $${b##*/} ok"; \
		else \
			echo "bench-smoke: $${b##*/} failed:"; printf '%s\n' "$$out"; status=1; \
		fi; \
	done; exit $$status

# One line: what the last test run of each build skipped, and what would run it.
skipped-tests:
	@scripts/skipped-tests $(BUILD) $(ASAN_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD)
