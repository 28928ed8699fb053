# Entry points: `make run` plays the game, `make test` runs every test.
JOBS ?= $(shell nproc)
RELEASE_DIR := build/release
TEST_DIR := build/test
TSAN_DIR := build/tsan
RELEASE_TEST_DIR := build/release-tests
CMAKE_FLAGS ?=
ifeq ($(CI),true)
  CMAKE_FLAGS += -DRAMPLINE_WERROR=ON
  # A CI machine's disk may be small: a suite's build goes once it has passed.
  CI_DROP := rm -rf
else
  CI_DROP := true
endif

.PHONY: all deps build run tools test test-tsan test-release bench fuzz fuzz-minimize clean format

all: build

deps:
	@bash scripts/install-deps.sh

build: deps
	@cmake -S . -B $(RELEASE_DIR) -DCMAKE_BUILD_TYPE=Release -DRAMPLINE_TESTS=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR) -j$(JOBS) --target rampline

# The development servers and generators beside the game: build/release/tools/.
tools: build
	@cmake --build $(RELEASE_DIR) -j$(JOBS) --target rampline_tools

# A window where a display exists; headless autoplay otherwise.
run: build
	@if [ -n "$$DISPLAY$$WAYLAND_DISPLAY" ]; then \
	  $(RELEASE_DIR)/apps/rampline/rampline $(ARGS); \
	else \
	  $(RELEASE_DIR)/apps/rampline/rampline --headless --autoplay $(ARGS); \
	fi

# The threaded tests run under ThreadSanitizer first, then the whole suite optimised, so the
# sanitizer suite's summary closes the output.
test: deps test-tsan test-release
	@cmake -S . -B $(TEST_DIR) -DCMAKE_BUILD_TYPE=Debug -DRAMPLINE_SANITIZE=ON -DRAMPLINE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TEST_DIR) -j$(JOBS)
	@cd $(TEST_DIR) && ASAN_OPTIONS=detect_leaks=1:abort_on_error=1:detect_stack_use_after_return=1 \
	  UBSAN_OPTIONS=print_stacktrace=1 ctest --output-on-failure -j$(JOBS) --timeout 600

# The whole suite once on a Release build: faults that only the optimiser shows.
test-release: deps
	@cmake -S . -B $(RELEASE_TEST_DIR) -DCMAKE_BUILD_TYPE=Release -DRAMPLINE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_TEST_DIR) -j$(JOBS)
	@cd $(RELEASE_TEST_DIR) && if ctest --output-on-failure -j$(JOBS) --timeout 600 >ctest.log 2>&1; \
	  then echo "Release build: $$(grep 'tests passed' ctest.log)"; else cat ctest.log; exit 1; fi
	@$(CI_DROP) $(RELEASE_TEST_DIR)

# The threaded parts once more under ThreadSanitizer.
test-tsan: deps
	@cmake -S . -B $(TSAN_DIR) -DCMAKE_BUILD_TYPE=Debug -DRAMPLINE_TSAN=ON -DRAMPLINE_BENCH=OFF $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(TSAN_DIR) -j$(JOBS) --target rampline_tsan_targets
	@cd $(TSAN_DIR) && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -j$(JOBS) -L threaded --timeout 600
	@$(CI_DROP) $(TSAN_DIR)

# Every benchmark program, its whole table kept in build/release-bench/results/, then one
# ratio line per benchmark against its peer measured in the same run (lower is faster).
bench: deps
	@cmake -S . -B $(RELEASE_DIR)-bench -DCMAKE_BUILD_TYPE=Release -DRAMPLINE_TESTS=OFF -DRAMPLINE_BENCH=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build $(RELEASE_DIR)-bench -j$(JOBS) --target rampline_benchmarks
	@mkdir -p $(RELEASE_DIR)-bench/results
	@for b in $(RELEASE_DIR)-bench/bench/rampline_bench_*; do [ -x "$$b" ] || continue; \
	  name=$$(basename $$b); echo "$$name"; \
	  "$$b" --benchmark_color=false >$(RELEASE_DIR)-bench/results/$$name.txt 2>$(RELEASE_DIR)-bench/results/$$name.log \
	    || echo "  $$name failed with status $$?: see $(RELEASE_DIR)-bench/results/$$name.log"; \
	  grep '^ratio ' $(RELEASE_DIR)-bench/results/$$name.txt | sed 's/^/  /'; \
	done

# Each target runs FUZZ_SECONDS (default 30) from the kept corpus fuzz/corpus/<name>; the new
# inputs it finds go to fuzz/found/<name> (git-ignored), so the kept corpus changes only
# through `make fuzz-minimize`.
FUZZ_BUILD = CC=clang CXX=clang++ cmake -S . -B build/fuzz -DCMAKE_BUILD_TYPE=Debug -DRAMPLINE_FUZZ=ON \
	  -DRAMPLINE_TESTS=OFF -DRAMPLINE_BENCH=OFF >/dev/null && \
	  cmake --build build/fuzz -j$(JOBS) --target rampline_fuzz_targets

fuzz: deps
	@$(FUZZ_BUILD)
	@for f in build/fuzz/fuzz/fuzz_*; do [ -x "$$f" ] || continue; n=$$(basename $$f); \
	  mkdir -p fuzz/corpus/$$n fuzz/found/$$n; \
	  "$$f" -max_total_time=$${FUZZ_SECONDS:-30} fuzz/found/$$n fuzz/corpus/$$n || exit 1; done

# Merges the kept corpus and what `make fuzz` found into the smallest set that covers the
# same code, and makes that the kept corpus.
fuzz-minimize: deps
	@$(FUZZ_BUILD)
	@for f in build/fuzz/fuzz/fuzz_*; do [ -x "$$f" ] || continue; n=$$(basename $$f); \
	  mkdir -p fuzz/corpus/$$n fuzz/found/$$n; rm -rf build/fuzz/merged/$$n; mkdir -p build/fuzz/merged/$$n; \
	  "$$f" -merge=1 build/fuzz/merged/$$n fuzz/corpus/$$n fuzz/found/$$n || exit 1; \
	  rm -rf fuzz/corpus/$$n && mv build/fuzz/merged/$$n fuzz/corpus/$$n && rm -rf fuzz/found/$$n; \
	  echo "$$n: $$(ls fuzz/corpus/$$n | wc -l) inputs kept"; done

format:
	@find src apps tests bench fuzz tools -name '*.cpp' -o -name '*.h' | xargs clang-format -i

clean:
	rm -rf build
