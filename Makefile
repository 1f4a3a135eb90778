# Thin wrapper over CMake: `make run` builds and starts the intro, `make test` builds and runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)

# Our own builds treat warnings as errors; a plain cmake build (a packager's, a user's) does not.
DEV_FLAGS  = -DTESSORA_WERROR=ON

.PHONY: all run test build build-intro build-asan test-release test-asan test-fuzz deps-run deps-test \
        format tidy clean

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

# What the intro needs and nothing more: no tests, no benchmarks, no GoogleTest to configure.
build-intro: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) -DTESSORA_TESTS=OFF -DTESSORA_BENCHMARKS=OFF
	cmake --build $(BUILD) -j $(JOBS)

# Everything: the intro, the tools, the tests and the benchmarks.
build: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) -DTESSORA_TESTS=ON -DTESSORA_BENCHMARKS=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build-intro
	@tools/run-intro.sh $(BUILD)

build-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug $(DEV_FLAGS) -DTESSORA_SANITIZE=ON -DTESSORA_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target, briefly, on a copy of its seed corpus (clang, ASan + UBSan).
test-fuzz: deps-test
	JOBS=$(JOBS) fuzz/run_all.sh $(FUZZ_SECONDS) $(abspath $(FUZZ_BUILD))

test: test-release test-asan test-fuzz

# Formats every C++ file in place with .clang-format.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy with .clang-tidy over every C++ source (its own build directory, build-tidy).
tidy: deps-test
	tools/tidy.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) build-tidy
