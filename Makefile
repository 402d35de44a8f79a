# Two commands for a fresh Debian machine: `make demo` and `make test`.
JOBS ?= $(shell nproc)
FUZZ_SECONDS ?= 60
CMAKE_FLAGS ?=
PREFIX ?= /usr/local
# What make demo builds (ninja targets): the programs and data that
# scripts/demo.sh and its extra steps use.
DEMO_TARGETS ?= tb-plot tb-vaze hostlink dadtool rasterpng tb-export render_data

.PHONY: all deps configure build build-asan test demo install package fuzz bench bench-peers clean

all: build

deps:
	@./scripts/install-deps.sh

configure: deps
	@cmake -S . -B build -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo $(CMAKE_FLAGS) >/dev/null

build: configure
	@cmake --build build -j $(JOBS)

build-asan: deps
	@cmake -S . -B build-asan -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTB_SANITIZE=ON $(CMAKE_FLAGS) >/dev/null
	@cmake --build build-asan -j $(JOBS)

# Every test twice: a normal build and one under ASan + UBSan.
test: build build-asan
	ctest --test-dir build --output-on-failure -j $(JOBS)
	ASAN_OPTIONS=detect_leaks=1:abort_on_error=1 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
	    ctest --test-dir build-asan --output-on-failure -j $(JOBS)

# Results in demo-out/ of the checkout, emptied at each run.
demo: configure
	@cmake --build build -j $(JOBS) --target $(DEMO_TARGETS)
	@./scripts/demo.sh build/dist demo-out

# After make build: cmake --install into $(DESTDIR)$(PREFIX).
install:
	@[ -f build/CMakeCache.txt ] || $(MAKE) build
	DESTDIR=$(DESTDIR) cmake --install build --prefix $(PREFIX)

# After make build: the Debian package build/package/tb-plot_VERSION_ARCH.deb.
package: build
	@cd build && cpack -G DEB >cpack.log 2>&1 || { cat cpack.log; exit 1; }
	@ls build/package/*.deb

fuzz: deps
	@cmake -S . -B build-fuzz -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	    -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DTB_FUZZ=ON >/dev/null
	@cmake --build build-fuzz -j $(JOBS)
	@./scripts/run-fuzz.sh build-fuzz $(FUZZ_SECONDS)

bench: build
	@./scripts/run-bench.sh build

# tb-plot beside hp2xx and the plotting utilities (ROUNDS, SIZES, PAPERS to change the run).
bench-peers: build
	@./bench/peers.sh build

clean:
	rm -rf build build-asan build-fuzz demo-out
