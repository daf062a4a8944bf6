# Thin wrapper around CMake. Every target first installs what is missing.
JOBS ?= $(shell nproc)
CMAKE_GEN := -G Ninja -DLUMETRA_WERROR=ON

.PHONY: deps run test pot check-asan fuzz-smoke bench-build bench clean

deps:
	@scripts/install-deps

build/build.ninja: | deps
	cmake -S . -B build $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo

run: deps build/build.ninja
	cmake --build build -j $(JOBS)
	build/bin/lumetra $(firstword $(wildcard samples/*.kvd))

test: deps build/build.ninja
	cmake --build build -j $(JOBS)
	ctest --test-dir build --output-on-failure -j $(JOBS) --timeout 300

# Regenerates the message catalogue template po/lumetra.pot and merges it into every po/*.po.
pot: deps build/build.ninja
	cmake --build build -j $(JOBS) --target gather_texts
	scripts/update-pot build

check-asan: deps
	cmake -S . -B build-asan $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Debug -DLUMETRA_WITH_QT=OFF -DLUMETRA_SANITIZE=ON
	cmake --build build-asan -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	  ctest --test-dir build-asan --output-on-failure -j $(JOBS) --timeout 600

fuzz-smoke: deps
	CC=clang CXX=clang++ cmake -S . -B build-fuzz $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DLUMETRA_WITH_QT=OFF -DLUMETRA_TESTS=OFF -DLUMETRA_FUZZ=ON
	cmake --build build-fuzz -j $(JOBS)
	scripts/fuzz-smoke build-fuzz fuzz/corpus

# Builds the benchmarks (Release, warnings as errors) without running them; CI does this.
bench-build: deps
	cmake -S . -B build-bench $(CMAKE_GEN) -DCMAKE_BUILD_TYPE=Release -DLUMETRA_TESTS=OFF -DLUMETRA_BENCH=ON
	cmake --build build-bench -j $(JOBS)

bench: bench-build
	@for b in build-bench/bench/*_bench build-bench/bench/*_qtbench build-bench/plot/plot_bench; do \
	  [ -x "$$b" ] || continue; echo "== $$b"; QT_QPA_PLATFORM=offscreen taskset -c 0 $$b || exit 1; done

clean:
	rm -rf build build-asan build-fuzz build-bench
