# Front door of the build. Every target does its own set-up first.

JOBS ?= $(shell nproc)
TEST_BUILD := build/test
TSAN_BUILD := build/tsan
RELEASE_BUILD := build/release
FUZZ_BUILD := build/fuzz
# Seconds each fuzz target runs in make fuzz, and how many targets run at once.
FUZZ_SECONDS ?= 30
FUZZ_JOBS ?= 4

.PHONY: all deps build test test-display test-tsan test-render-minute demo factory-report install uninstall bench fuzz bench-ci clean

all: build

deps:
	@scripts/install-deps

build: deps
	@cmake -S . -B $(RELEASE_BUILD) -G Ninja -DCMAKE_BUILD_TYPE=Release -DQV_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(RELEASE_BUILD) -j $(JOBS)

# The tests run in a sanitizer build of their own. The display tests, which mostly wait for the
# X server, run beside the others as one more lane; their report follows the others'.
DISPLAY_LOG := $(TEST_BUILD)/display-tests.log
test: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQV_SANITIZE=ON > /dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS)
	@$(MAKE) --no-print-directory test-display > $(DISPLAY_LOG) 2>&1 & display=$$!; \
	env -u DISPLAY ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(TEST_BUILD) -j $(JOBS) --output-on-failure --timeout 1200 -LE display; others=$$?; \
	wait $$display; displayed=$$?; \
	echo "== the display tests"; cat $(DISPLAY_LOG); \
	test $$others -eq 0 && test $$displayed -eq 0

# The display tests, one at a time (they share the pointer and keyboard), on a virtual X server;
# failing when it cannot start. The software rasteriser draws on the calling thread and keeps no
# shader cache: its worker threads and the cache's writer thread leave dynamic TLS that makes the
# leak checker's final scan crash at exit.
test-display:
	@ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true xvfb-run -a -s "-screen 0 1280x1024x24 -nolisten tcp" \
		ctest --test-dir $(TEST_BUILD)/tests/display --output-on-failure --timeout 300 -L display --no-tests=error

# The thread tests again under the thread sanitizer; it builds only what they link. Its shards
# run side by side like the other tests'; a race anywhere in a shard fails it.
test-tsan: deps
	@cmake -S . -B $(TSAN_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQV_TSAN=ON > /dev/null
	@cmake --build $(TSAN_BUILD) -j $(JOBS) --target test_threads
	@TSAN_OPTIONS=halt_on_error=1:second_deadlock_stack=1 \
		ctest --test-dir $(TSAN_BUILD) -j $(JOBS) --output-on-failure --timeout 1200

# The render beside another thread's edits (tests/realtime) for a minute of sound; the test
# suite renders 6 s of it.
test-render-minute: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQV_SANITIZE=ON > /dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target test_realtime
	@QUORVEL_RENDER_SECONDS=60 ASAN_OPTIONS=detect_leaks=1:abort_on_error=0 UBSAN_OPTIONS=print_stacktrace=1:halt_on_error=1 \
		ctest --test-dir $(TEST_BUILD) -R test_realtime --output-on-failure --timeout 1200

# The demo's content location is a folder of its own under build/, with the factory library
# imported into it, so the demo never reads or writes the user's.
DEMO_DATA := $(CURDIR)/build/demo-data
DEMO_ENV := QUORVEL_DATA_ROOT=$(DEMO_DATA) QUORVEL_REGISTRY_ROOT=$(DEMO_DATA)/registry

# The test host loads the Release module as a VST2 host does and renders the factory tour: one
# preset of each folder, 4 s each (without --tour it renders its plain demo sequence).
DEMO_CONTENT := $(DEMO_DATA)/content
demo: build
	@$(DEMO_ENV) $(RELEASE_BUILD)/quorvel-factory --install $(RELEASE_BUILD)/Factory.quorvelcontent --content $(DEMO_CONTENT) > /dev/null
	@$(DEMO_ENV) $(RELEASE_BUILD)/quorvel-host --tour "$(DEMO_CONTENT)/expansions/Factory.qvxp/presets" --out build/demo.wav

# Spectrograms and figures of every sample and sound preset of the factory library, from the
# expansion the release build made.
factory-report: build
	@rm -rf build/factory-report
	@$(RELEASE_BUILD)/quorvel-factory --report $(RELEASE_BUILD)/resources/staging/factory/Factory.qvxp build/factory-report

# The plug-in for the current user: the VST2 module into VST2_DIR, the VST3 bundle into VST3_DIR,
# and the factory library imported into the configured content location (CONTENT_DIR, when
# given, becomes the configured one). A second run replaces the factory's files and leaves the
# user's own presets and expansions alone. DESTDIR stages the module copies elsewhere.
PREFIX ?= $(HOME)
VST2_DIR ?= $(PREFIX)/.lxvst
VST3_DIR ?= $(PREFIX)/.vst3
FACTORY_PACKAGES := $(RELEASE_BUILD)/Factory.quorvelcontent

install: build
	@mkdir -p "$(DESTDIR)$(VST2_DIR)" "$(DESTDIR)$(VST3_DIR)"
	@cp $(RELEASE_BUILD)/quorvel.so "$(DESTDIR)$(VST2_DIR)/quorvel.so"
	@rm -rf "$(DESTDIR)$(VST3_DIR)/quorvel.vst3"
	@cp -r $(RELEASE_BUILD)/quorvel.vst3 "$(DESTDIR)$(VST3_DIR)/"
	@for package in $(FACTORY_PACKAGES); do \
		$(RELEASE_BUILD)/quorvel-factory --install $$package $(if $(CONTENT_DIR),--content "$(CONTENT_DIR)") || exit 1; \
	done
	@echo "Installed $(DESTDIR)$(VST2_DIR)/quorvel.so and $(DESTDIR)$(VST3_DIR)/quorvel.vst3"

# Removes the module copies; the content location keeps the library and the user's own files.
uninstall:
	@rm -f "$(DESTDIR)$(VST2_DIR)/quorvel.so"
	@rm -rf "$(DESTDIR)$(VST3_DIR)/quorvel.vst3"

# The engine benchmark on the Release module; BASELINE=path/to/quorvel.so renders an earlier
# build beside it, BENCH_ARGS passes more options (e.g. --compare --benchmark_repetitions=3).
# Then the editor's own cost on a virtual display, with the software rasteriser on the editor's
# thread so that its paints are counted there; EDITOR_BASELINE=path/to/quorvel-editor-bench (an
# earlier build's) measures that build first on the same display.
EDITOR_BENCH_ENV := LIBGL_ALWAYS_SOFTWARE=1 LP_NUM_THREADS=0 MESA_SHADER_CACHE_DISABLE=true
bench: build
	@$(RELEASE_BUILD)/quorvel-bench $(if $(BASELINE),--baseline $(BASELINE)) $(BENCH_ARGS)
	@$(EDITOR_BENCH_ENV) xvfb-run -a -s "-screen 0 1920x1200x24 -nolisten tcp" sh -c '\
		$(if $(EDITOR_BASELINE),echo "== $(EDITOR_BASELINE)" && $(EDITOR_BASELINE) && echo "== this build" &&) \
		$(RELEASE_BUILD)/quorvel-editor-bench'

# Times CI (.ci/run) on a fresh clone of HEAD with an empty compiler cache on two cores;
# scripts/bench-ci [--warm] [commit] [cores] measures another commit or other cores, and with
# --warm a second run with the cache the first one filled.
bench-ci:
	@scripts/bench-ci

# Every fuzz target under libFuzzer (clang, in a build of its own), FUZZ_JOBS at once, each for
# FUZZ_SECONDS. The corpora start from the seeds the test build writes and grow in
# build/fuzz/corpus/<target>; findings land in build/fuzz/findings/<target>.
fuzz: deps
	@cmake -S . -B $(TEST_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DQV_SANITIZE=ON > /dev/null
	@cmake --build $(TEST_BUILD) -j $(JOBS) --target test_fuzz
	@QUORVEL_FUZZ_SEED_DIR=$(CURDIR)/$(FUZZ_BUILD)/seeds $(TEST_BUILD)/tests/test_fuzz \
		--gtest_filter=FuzzTargets.WritesTheSeedCorpusWhenAsked --gtest_brief=1 > /dev/null
	@cmake -S . -B $(FUZZ_BUILD) -G Ninja -DCMAKE_BUILD_TYPE= -DCMAKE_C_COMPILER=clang \
		-DCMAKE_CXX_COMPILER=clang++ -DQV_FUZZ=ON -DQV_BUILD_TESTS=OFF > /dev/null
	@cmake --build $(FUZZ_BUILD) -j $(JOBS) --target quorvel-fuzz
	@FUZZ_JOBS=$(FUZZ_JOBS) scripts/run-fuzz $(FUZZ_BUILD) $(FUZZ_SECONDS)

clean:
	rm -rf build
