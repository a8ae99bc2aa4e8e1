# The two commands a new machine needs: `make run` plays the game, `make test` runs every test.
BUILD ?= build
ASAN_BUILD ?= build-asan
TSAN_BUILD ?= build-tsan
DEB_BUILD ?= build-deb
JOBS ?= $(shell nproc)
WERROR := $(if $(CI),ON,OFF)

.PHONY: deps deps-test configure build run test unit e2e asan tsan tsan-build bench fuzz deb deb-check fresh-check clean

# What building and running the game needs, and what the tests need on top.
deps:
	@bash scripts/install-deps.sh run

deps-test:
	@bash scripts/install-deps.sh run test

# The full build: the game, the tools, the tests and the benchmarks.
configure: deps-test
	@cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo -DKAMORIN_WERROR=$(WERROR) \
		-DBUILD_TESTING=ON -DKAMORIN_BENCH=ON > /dev/null

build: configure
	@cmake --build $(BUILD) -j $(JOBS)

# Builds only the game, the packer and the default pictures and sounds, and plays. A new build
# folder is set up without the tests; one set up by `make test` is used as it is. The game runs
# from here, a folder with none of its files, so it finds your own pictures (in
# ~/.local/share/kamorin) before the default ones in $(BUILD)/data.
run: deps
	@[ -f $(BUILD)/CMakeCache.txt ] || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
		-DKAMORIN_WERROR=$(WERROR) -DBUILD_TESTING=OFF -DKAMORIN_BENCH=OFF > /dev/null
	@cmake --build $(BUILD) -j $(JOBS) --target kamorin kamorin-pack kamorin_data
	./$(BUILD)/kamorin

# Every test: unit and end-to-end on the normal build, then all of them again on the build with
# the address and undefined-behaviour sanitizers (the real game, probes and packer included),
# then the thread sanitizer's run (below).
test: build asan tsan-build
	@bash scripts/check-layers.sh
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS)
	ctest --test-dir $(ASAN_BUILD) --output-on-failure -j $(JOBS)
	$(TSAN_CTEST)

# `make test` on a fresh Debian 12 root (mmdebstrap, kept in /var/tmp/kamorin-fresh) with a clone
# of this repository's last commit: three runs on all cores, one pinned to two. Not part of `make test`.
fresh-check:
	@bash scripts/fresh-check.sh

unit: build
	ctest --test-dir $(BUILD) --output-on-failure -j $(JOBS) -L unit

e2e: build
	ctest --test-dir $(BUILD) --output-on-failure -L e2e

asan: deps-test
	@cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKAMORIN_SANITIZE=ON -DKAMORIN_BENCH=OFF \
		-DKAMORIN_WERROR=$(WERROR) > /dev/null
	@cmake --build $(ASAN_BUILD) -j $(JOBS)

# The thread sanitizer's build: every unit test, and the end-to-end tests of the parts that run
# on more than one thread (labelled threaded).
TSAN_CTEST = ctest --test-dir $(TSAN_BUILD) --output-on-failure -j $(JOBS) -L 'unit|threaded'

tsan: tsan-build
	$(TSAN_CTEST)

tsan-build: deps-test
	@cmake -S . -B $(TSAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DKAMORIN_SANITIZE_THREAD=ON -DKAMORIN_BENCH=OFF \
		-DKAMORIN_WERROR=$(WERROR) > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS)

bench: build
	@for b in $(BUILD)/bench_*; do [ -x "$$b" ] && "$$b" --benchmark_counters_tabular=true; done
	@for s in idle present memory import; do bash bench/$$s.sh $(BUILD) || exit 1; done

# libFuzzer targets, with clang (not part of `make test`): make fuzz, then run build-fuzz/fuzz_*.
fuzz: deps-test
	@cmake -S . -B build-fuzz -DCMAKE_C_COMPILER=clang -DCMAKE_CXX_COMPILER=clang++ -DKAMORIN_FUZZ=ON \
		-DKAMORIN_BENCH=OFF > /dev/null
	@cmake --build build-fuzz -j $(JOBS) --target fuzzers

# The Debian package, built from a copy of the sources in $(DEB_BUILD) and checked by lintian.
deb:
	@bash scripts/install-deps.sh run deb
	@bash scripts/build-deb.sh $(DEB_BUILD) $(JOBS)

# Builds the package, installs it with dpkg -i, starts it as its menu entry does under Xvfb,
# then purges it. It changes the system's installed packages, so it is not part of `make test`.
deb-check: deb
	@bash scripts/install-deps.sh run test deb
	bash tests/e2e/check_deb.sh $(DEB_BUILD)

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(TSAN_BUILD) $(DEB_BUILD) build-fuzz
