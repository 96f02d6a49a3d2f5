# The README's two commands. Each installs what it needs on a fresh Debian machine.
SHELL := /bin/bash

# Every Debian package the build and the tests need, in one place.
PACKAGES := cmake ninja-build g++ pkg-config libsdl2-dev zlib1g-dev libpng-dev \
            libgtest-dev libgmock-dev libbenchmark-dev

BUILD_RELEASE := build/release
BUILD_TEST    := build/test
SUDO := $(shell [ "$$(id -u)" = 0 ] || echo sudo)
JOBS ?= $(shell nproc)

.PHONY: play test deps release testbuild clean bench

deps:
	@missing=""; for p in $(PACKAGES); do \
	  dpkg-query -W -f='$${Status}' $$p 2>/dev/null | grep -q "install ok installed" || missing="$$missing $$p"; \
	done; \
	if [ -n "$$missing" ]; then \
	  echo "installing:$$missing"; \
	  $(SUDO) apt-get update -q && $(SUDO) env DEBIAN_FRONTEND=noninteractive apt-get install -y -q $$missing; \
	fi

release: deps
	cmake -S . -B $(BUILD_RELEASE) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVAR_TESTS=OFF
	cmake --build $(BUILD_RELEASE) -j $(JOBS)

testbuild: deps
	cmake -S . -B $(BUILD_TEST) -G Ninja -DCMAKE_BUILD_TYPE=Debug -DTOLVAR_SANITIZE=ON -DTOLVAR_TESTS=ON
	cmake --build $(BUILD_TEST) -j $(JOBS)

play: release
	./tools/play.sh $(BUILD_RELEASE)

test: testbuild
	cd $(BUILD_TEST) && ctest --output-on-failure -j $(JOBS)

# The benchmarks (never part of `test` or CI): a Release build of the bench/
# programs, each run once, pinned to one core where taskset is there.
BUILD_BENCH := build/bench
bench: deps
	cmake -S . -B $(BUILD_BENCH) -G Ninja -DCMAKE_BUILD_TYPE=Release -DTOLVAR_TESTS=OFF
	cmake --build $(BUILD_BENCH) -j $(JOBS) --target benchmarks
	@pin=$$(command -v taskset >/dev/null && echo "taskset -c 0"); \
	for b in $(BUILD_BENCH)/bin/bench_*; do echo "== $$b"; $$pin "$$b" || exit 1; done

clean:
	rm -rf build
