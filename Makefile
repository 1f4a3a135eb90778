# Thin wrapper over CMake: `make run` builds and starts the intro, `make check` builds and runs the
# tests that take seconds (for the change in hand), `make test` builds and runs every test.
BUILD      ?= build
ASAN_BUILD ?= build-asan
FUZZ_BUILD ?= build-fuzz
WIN_BUILD  ?= build-win
WEB_BUILD  ?= build-web
STRICT_BUILD ?= build-strict
FUZZ_SECONDS ?= 30
JOBS       ?= $(shell nproc)

# Our own builds treat warnings as errors; a plain cmake build (a packager's, a user's) does not.
DEV_FLAGS  = -DTESSORA_WERROR=ON

.PHONY: all run check test build build-intro build-asan test-release test-asan test-fuzz deps-run deps-test \
        format tidy clean windows test-windows deps-windows web test-web deps-web build-strict

all: build

deps-run:
	@tools/install-deps.sh run

deps-test:
	@tools/install-deps.sh test

deps-windows:
	@tools/install-deps.sh windows

deps-web:
	@tools/install-deps.sh web

# What the intro needs and nothing more: no tests, no benchmarks, no GoogleTest to configure. A
# build directory that `make build` configured already is used as it is (its tests stay
# configured), so `make run` and `make test` never undo each other's configuration.
build-intro: deps-run
	test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) \
	  -DTESSORA_TESTS=OFF -DTESSORA_BENCHMARKS=OFF -DTESSORA_DEV_TOOLS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tessora tessora-render tessora_music

# Everything: the intro, the tools, the tests and the benchmarks.
build: deps-test
	cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo $(DEV_FLAGS) -DTESSORA_TESTS=ON -DTESSORA_BENCHMARKS=ON -DTESSORA_DEV_TOOLS=ON
	cmake --build $(BUILD) -j $(JOBS)

run: build-intro
	@tools/run-intro.sh $(BUILD)

build-asan: deps-test
	cmake -S . -B $(ASAN_BUILD) -DCMAKE_BUILD_TYPE=Debug $(DEV_FLAGS) -DTESSORA_SANITIZE=ON -DTESSORA_BENCHMARKS=OFF
	cmake --build $(ASAN_BUILD) -j $(JOBS)

test-release: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS)

# The change in hand: the build and every Linux test but the slow ones (whole runs, the real
# programs on an X server, the packages). Minutes where `make test` takes half an hour.
check: build
	cd $(BUILD) && ctest --output-on-failure -j $(JOBS) -LE 'long|slow'

test-asan: build-asan
	cd $(ASAN_BUILD) && ctest --output-on-failure -j $(JOBS)

# Every libFuzzer target, briefly, on a copy of its seed corpus (clang, ASan + UBSan).
test-fuzz: deps-test
	JOBS=$(JOBS) fuzz/run_all.sh $(FUZZ_SECONDS) $(abspath $(FUZZ_BUILD))

# The Windows programs, cross-built with mingw-w64 into $(WIN_BUILD), with tessora-win64.zip; the
# libraries come from Debian's source packages, built once into ~/.cache/tessora (tools/build-deps.sh).
windows: deps-windows
	prefix=$$(TESSORA_DEPS_TESTING=1 tools/build-deps.sh windows | tail -n 1) && \
	cmake -S . -B $(WIN_BUILD) -DCMAKE_TOOLCHAIN_FILE=cmake/toolchains/x86_64-w64-mingw32.cmake \
	  -DTESSORA_DEPS_PREFIX="$$prefix" -DCMAKE_BUILD_TYPE=RelWithDebInfo
	cmake --build $(WIN_BUILD) -j $(JOBS) --target tessora_zip

# One Linux test program, the music digest, over this machine's own strict builds of the audio
# libraries (tools/build-deps.sh host): the Windows and web builds must decode the same bytes.
build-strict: deps-test deps-web
	strict=$$(JOBS=$(JOBS) tools/build-deps.sh host | tail -n 1) && \
	PKG_CONFIG_PATH="$$strict/lib/pkgconfig" cmake -S . -B $(STRICT_BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(DEV_FLAGS) -DTESSORA_TESTS=ON -DTESSORA_BENCHMARKS=OFF
	cmake --build $(STRICT_BUILD) -j $(JOBS) --target tessora_music_digest

# The Windows tests under Wine, and tessora-render.exe frame by frame against the Linux one; the
# library cache shared by clones at different paths.
test-windows: windows build build-strict
	cmake --build $(WIN_BUILD) -j $(JOBS)
	tests/packaging/check_build_deps_cache.sh
	TESSORA_STRICT_LINUX_BUILD=$(abspath $(STRICT_BUILD)) tests/windows/run_windows_tests.sh $(WIN_BUILD) $(BUILD)

# The page: $(WEB_BUILD)/site (index.html, tessora.js, tessora.wasm, tess.ogg). Build-time tools come
# from the native tree; the libraries are built for WebAssembly from source packages.
web: deps-run deps-web
	test -f $(BUILD)/CMakeCache.txt || cmake -S . -B $(BUILD) -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  $(DEV_FLAGS) -DTESSORA_TESTS=OFF -DTESSORA_BENCHMARKS=OFF -DTESSORA_DEV_TOOLS=OFF
	cmake --build $(BUILD) -j $(JOBS) --target tessora_embed_file tessora_ico_to_png
	deps=$$(JOBS=$(JOBS) tools/build-deps.sh web cmake/toolchains/emscripten.cmake | tail -n 1) && \
	  tools/build-web.sh $(BUILD) $(WEB_BUILD) "$$deps" $(JOBS)

# The effect's tests as WebAssembly under node, then the page in Debian's Chromium, Firefox ESR and
# WebKitGTK (puppeteer-core and selenium-webdriver, pinned by tests/web/package-lock.json).
test-web: web build build-strict
	cd $(WEB_BUILD) && ctest --output-on-failure -j $(JOBS)
	cd tests/web && npm ci --no-audit --no-fund
	cd tests/web && TESSORA_BUILD=$(abspath $(BUILD)) TESSORA_SITE=$(abspath $(WEB_BUILD))/site \
	  TESSORA_STRICT_BUILD=$(abspath $(STRICT_BUILD)) node --test

# Everything: the Linux suites (normal, sanitizers, fuzzing), the Windows build under Wine and the
# page in Chromium, Firefox ESR and WebKitGTK.
test: test-release test-asan test-fuzz test-windows test-web

# Formats every C++ file in place with .clang-format.
format:
	git ls-files '*.cpp' '*.h' | xargs clang-format -i

# clang-tidy with .clang-tidy over every C++ source (its own build directory, build-tidy).
tidy: deps-test
	tools/tidy.sh

clean:
	rm -rf $(BUILD) $(ASAN_BUILD) $(FUZZ_BUILD) $(WIN_BUILD) $(WEB_BUILD) $(STRICT_BUILD) build-tidy
