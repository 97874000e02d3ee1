# The two commands a new checkout needs: `make run` and `make test`.
JOBS ?= $(shell nproc)
PRESET ?= default
BUILD_DIR = $(if $(filter default,$(PRESET)),build,build-$(PRESET))

.PHONY: deps configure build run test bench asan package clean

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

clean:
	rm -rf build build-debug build-asan
