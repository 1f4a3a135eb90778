# Thin wrapper over CMake: `make run` builds and starts the intro, `make test` builds and runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)

.PHONY: all run test build build-asan test-release test-asan test-fuzz deps-run deps-test clean

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

build: deps-run
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(BUILD) -j $(JOBS)

run: build
	@tools/run-intro.sh $(BUILD)

build-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug -DTESSORA_SANITIZE=ON -DTESSORA_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-release: deps-test build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

test-asan: build-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target, briefly, on a copy of its seed corpus (clang, ASan + UBSan).
test-fuzz: deps-test
	JOBS=$(JOBS) fuzz/run_all.sh $(FUZZ_SECONDS) $(abspath $(FUZZ_BUILD))

test: test-release test-asan test-fuzz

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD)
