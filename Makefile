# Front door of the build. Every target does its own set-up first.

JOBS ?= $(shell nproc)
TEST_BUILD := build/test
TSAN_BUILD := build/tsan
RELEASE_BUILD := build/release

.PHONY: all deps build test test-tsan demo bench-ci clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The tests run in a sanitizer build of their own.
test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQV_SANITIZE=ON > /dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(TEST_BUILD) -j $(JOBS) --output-on-failure --timeout 1200

# The thread tests again under the thread sanitizer; it builds only what they link.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQV_TSAN=ON > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_threads
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 $(TSAN_BUILD)/tests/test_threads --gtest_brief=1

# The test host loads the Release module as a VST2 host does and renders the demo sequence.
demo: build
	@$(RELEASE_BUILD)/quorvel-host --out build/demo.wav

# Times CI (.ci/run) on a fresh clone of HEAD with an empty compiler cache on two cores;
# scripts/bench-ci [commit] [cores] measures another commit or other cores.
bench-ci:
	@scripts/bench-ci

clean:
	rm -rf build
