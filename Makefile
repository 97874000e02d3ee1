# The two commands a new checkout needs: `make run` and `make test`.
SHELL := /bin/bash
JOBS ?= $(shell nproc)
PRESET ?= default
BUILD_DIR = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

.PHONY: deps configure build run test bench asan package fuzz soak crash-test clean web web-serve web-test
FUZZ_SECONDS ?= 180
FUZZ_TARGETS ?= scene prefs script play navmesh
SOAK_MINUTES ?= 60
SOAK_PILOT ?= scripted
KILLS ?= 1000


deps:
	@scripts/install-deps

configure: deps
	@test -f $(BUILD_DIR)/CMakeCache.txt || cmake --preset $(PRESET) >/dev/null

build: configure
	@cmake --build --preset $(PRESET) -j $(JOBS)

run: build
	./$(BUILD_DIR)/brightpath $(ARGS)

test: build
	ctest --preset $(PRESET)

bench: build
	@set -e; for b in $(BUILD_DIR)/bench/bench_*; do echo "== $$b"; $$b; done

asan:
	@$(MAKE) --no-print-directory test PRESET=asan

# A Debian package of the game in $(BUILD_DIR)/package/ (install it with apt or dpkg -i).
package: build
	@cd $(BUILD_DIR) && cpack -G DEB

# Each libFuzzer target for FUZZ_SECONDS (clang; `make test` replays the corpus instead).
fuzz: deps
	@command -v clang++ >/dev/null || { echo "make fuzz needs clang: apt-get install clang libclang-rt-14-dev" >&2; exit 1; }
	@test -f build-fuzz/CMakeCache.txt || cmake --preset fuzz >/dev/null
	@cmake --build --preset fuzz -j $(JOBS) --target $(addprefix fuzz_,$(FUZZ_TARGETS))
	@scripts/run-fuzz $(FUZZ_SECONDS) $(FUZZ_TARGETS)

# The gameplay scene through every level for SOAK_MINUTES of game time under the
# sanitizers, resident memory sampled (soak/Soak.cpp); a one-minute run is in make test.
# SOAK_PILOT=autopilot has the autopilot play them to their ends.
soak: deps
	@test -f build-asan/CMakeCache.txt || cmake --preset asan >/dev/null
	@cmake --build --preset asan -j $(JOBS) --target brightpath_soak
	@set -o pipefail; ./build-asan/soak/brightpath_soak --game-minutes $(SOAK_MINUTES) --pilot $(SOAK_PILOT) | tee build-asan/soak.log

# The preferences store killed KILLS times at random moments during saves (make test runs 250).
crash-test: build
	BP_PREFS_KILLS=$(KILLS) ./$(BUILD_DIR)/tests/test_core --gtest_filter=Prefs.KillDuringSavesLeavesOneWholeGeneration

# The browser build (WebAssembly + WebGL2) into build-web/: emscripten and the
# libraries built for wasm once into ~/.cache/brightpath/web-deps (scripts/web-deps).
WEB_PORT ?= 8080
web:
	@scripts/install-web-deps
	@set -e; export NODE_PATH=/usr/share/nodejs; prefix=$$(scripts/web-deps | tail -n 1); \
	  cmake --preset web -DBP_WEB_DEPS="$$prefix" >/dev/null; \
	  cmake --build --preset web -j $(JOBS)

web-serve: web
	node web/serve.mjs build-web $(WEB_PORT)

web-test: web
	@scripts/web-test build-web

clean:
	rm -rf build build-debug build-asan build-fuzz build-web
