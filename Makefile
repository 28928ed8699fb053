# Entry points: `make run` plays the game, `make test` runs every test.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
TSAN_DIR := build/tsan
CMAKE_FLAGS ?=
ifeq ($(CI),true)
  CMAKE_FLAGS += -DRAMPLINE_WERROR=ON
endif

.PHONY: all deps build run test test-tsan bench fuzz clean format

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DRAMPLINE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR) -j$(JOBS) --target rampline

# A window where a display exists; headless autoplay otherwise.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RELEASE_DIR)/apps/rampline/rampline $(ARGS); \
	else \
	  $(RELEASE_DIR)/apps/rampline/rampline --headless --autoplay $(ARGS); \
	fi

# The threaded tests run under ThreadSanitizer first, so the full suite's summary closes the output.
test: deps test-tsan
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DRAMPLINE_SANITIZE=ON -DRAMPLINE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TEST_DIR) -j$(JOBS)
	@cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1 \
	  ctest --output-on-failure -j$(JOBS) --timeout 600

# The threaded parts once more under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DRAMPLINE_TSAN=ON -DRAMPLINE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j$(JOBS) --target rampline_tsan_targets
	@cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j$(JOBS) -L threaded --timeout 600

bench: deps
	@cmake -S . -B $(RELEASE_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DRAMPLINE_TESTS=OFF -DRAMPLINE_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR)-bench -j$(JOBS)
	@for b in $(RELEASE_DIR)-bench/bench/rampline_bench_*; do [ -x "$$b" ] && "$$b"; done

fuzz: deps
	@CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DRAMPLINE_FUZZ=ON -DRAMPLINE_TESTS=OFF -DRAMPLINE_BENCH=OFF >/dev/null
	@cmake --build build/fuzz -j$(JOBS)
	@for f in build/fuzz/fuzz/fuzz_*; do [ -x "$$f" ] && "$$f" -max_total_time=$${FUZZ_SECONDS:-30} fuzz/corpus/$$(basename $$f) || exit 1; done

format:
	@find src apps tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
