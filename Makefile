# The commands of Quillmere (`make help` prints this list):
#   make run           build the program for this machine and start it
#   make install       install it into PREFIX (default /usr/local); DESTDIR stages the files
#   make package       a Debian package of the same files, in build/user/package
#   make windows       the Windows program, its zip and its installer, in build/windows
#   make web           the page for the browser and its zip, in build/web
#   make web-serve     the page on this machine, from a static server on 127.0.0.1
#   make test          the whole suite, stage after stage: the sources' layout, then each stage of
#                      TEST_STAGES below built and tested
#   make format-check  every C and C++ source as .clang-format lays it out
#   make build-NAME    one stage's build alone (NAME: release sanitize clang tsan fuzz windows
#                      web arm64; TARGETS=... builds only those targets); make test-NAME builds
#                      it and runs its tests
#   make bench         the benchmarks of the release build (quillmere-bench)
#   make web-bench     the browser build's speed beside the Linux build's, as a markdown table
#   make web-turns     turns a second of the program and of the page in three browsers (as root)
#   make screenshot    docs/screenshot.png, from the release build
#   make icons         the desktop icons, from the program's own drawing
#   make clean         removes build/
# run, install, package, windows and web build for users: warnings are shown but not fatal, so
# that a newer compiler cannot stop them over a new warning. Everything else is for developers and
# CI: warnings are errors. Each build is a preset of CMakePresets.json, and each test run the test
# preset of the same name, which holds its labels and environment.
JOBS ?= $(shell nproc)

.PHONY: help run build install package windows web web-serve test format-check bench \
        web-bench web-turns screenshot icons clean windows-deps web-deps \
        arm64-deps

help:
	@sed -n '1,/^# run, install/{/^# run, install/d;s/^# \{0,1\}//p}' Makefile

# --- the stages -----------------------------------------------------------------------------
# $(call cmake-build,PRESET[,TARGETS]): configures the preset PRESET (with CMAKE_ARGS, where
# given), then builds TARGETS (everything when empty).
define cmake-build
cmake --preset $(1) $(CMAKE_ARGS) >/dev/null
cmake --build --preset $(1) -j $(JOBS) $(if $(strip $(2)),--target $(2))
endef

# $(call stage,NAME,PRESET[,TARGETS[,FIRST[,TEST]]]) makes two rules: build-NAME runs cmake-build
# with PRESET and the TARGETS given on make's command line, else TARGETS, after the rule FIRST
# where one is named; test-NAME builds it and runs the command TEST, else the test preset PRESET.
# `make test` runs the test-NAME of every stage, in the order they are made here. A new stage is
# one line.
TEST_STAGES :=
define stage
.PHONY: build-$(1) test-$(1)
build-$(1): $(4)
	$$(call cmake-build,$(2),$$(or $$(TARGETS),$(3)))
test-$(1): build-$(1)
	$(or $(5),ctest --preset $(2) -j $$(JOBS))
TEST_STAGES += $(1)
endef

# Optimised: the first stage, whose tools the Windows and the browser tests use.
$(eval $(call stage,release,release))
# AddressSanitizer and UndefinedBehaviorSanitizer.
$(eval $(call stage,sanitize,sanitize))
# An optimised clang build, so that undefined behaviour one compiler happens to tolerate does not
# go unnoticed.
$(eval $(call stage,clang,clang-release))
# The unit tests under ThreadSanitizer, with at least two worker threads; any report fails.
UNIT_TESTS = platform_tests world_tests world_start_tests physics_tests render_tests app_tests bench_tests
$(eval $(call stage,tsan,tsan,$$(UNIT_TESTS)))
# The two fuzzers with clang's libFuzzer; their test is a short seeded run of each.
$(eval $(call stage,fuzz,fuzz,quillmere-answers-fuzzer quillmere-turns-fuzzer))
# The Windows program cross-built with mingw-w64, its tests under Wine in build/windows/wine:
# the unit tests beside one wineserver kept running, then the window's and the installer's
# (tools/windows/test.sh). Under Wine a test that starts while the idle wineserver is exiting is
# cut off ("wine client error: recvmsg: Connection reset by peer"); the windows test preset runs a
# failed test once more, so only a failure that happens twice fails the stage.
WINDOWS_PRESET ?= windows
$(eval $(call stage,windows,$$(WINDOWS_PRESET),,windows-deps,tools/windows/test.sh $$(WINDOWS_PRESET) $$(JOBS)))
# The browser build with Emscripten, its unit tests under node and the page in Chromium, Firefox
# and WebKit.
WEB_PRESET ?= web
$(eval $(call stage,web,$$(WEB_PRESET),,web-deps))

# The Linux program for ARM64, cross-built with g++-aarch64-linux-gnu against a private sysroot of
# arm64 libraries (build/arm64); its test runs the determinism test and the vector kernels' tests
# of the test programs it builds under qemu-aarch64 (tools/arm64/test.sh, which names the
# programs). The arm64 .deb: `make build-arm64 TARGETS=quillmere`, then
# `cd build/arm64/cmake && cpack -G DEB -B package`.
ARM64_TESTS = $(shell tools/arm64/test.sh --programs)
$(eval $(call stage,arm64,arm64,$$(ARM64_TESTS),arm64-deps,tools/arm64/test.sh))

# Highway, GoogleTest and Google Benchmark are cross-built once from Debian's source packages
# into build/windows/deps; likewise for WebAssembly into build/web-deps, with FreeType and the
# font (tools/deps-from-source.sh holds what these two scripts and the arm64 one share).
windows-deps:
	@tools/install-deps.sh windows
	tools/windows/deps.sh build/windows/deps
web-deps:
	@tools/install-deps.sh web
	tools/web/deps.sh build/web-deps
# The arm64 sysroot, with Highway and GoogleTest built into it (tools/arm64/deps.sh).
arm64-deps:
	@tools/install-deps.sh arm64
	tools/arm64/deps.sh build/arm64
# Emscripten's optimiser needs Debian's acorn, which a node from elsewhere finds only through
# NODE_PATH (the web presets set it for the links as well).
build-web web-deps: export NODE_PATH = /usr/share/nodejs

test:
	@tools/install-deps.sh test
	@$(MAKE) --no-print-directory format-check
	@set -e; for stage in $(TEST_STAGES); do $(MAKE) --no-print-directory test-$$stage; done

format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h' '*.c')

# --- for users ------------------------------------------------------------------------------
run: build
	@build/user/quillmere

build:
	@tools/install-deps.sh run
	$(call cmake-build,user,quillmere)

install: build
	cmake --install build/user $(if $(PREFIX),--prefix $(PREFIX))

package: build
	cd build/user && cpack -G DEB -B package

# build/windows: quillmere.exe (needs no DLL beside it), the portable
# quillmere-<version>-windows-x64.zip and quillmere-<version>-setup.exe.
windows:
	@$(MAKE) --no-print-directory build-windows WINDOWS_PRESET=windows-user

# build/web: index.html, quillmere.js and quillmere.wasm, the font, the manifest, icons and service
# worker, and the licences, for any static web host; quillmere.html, all of it in one file that
# opens from disk; and build/quillmere-<version>-web.zip of the same.
web:
	@$(MAKE) --no-print-directory build-web WEB_PRESET=web-user TARGETS=quillmere-web-zip

# index.html cannot be opened as a file: the browser would not let it fetch the program and the
# font (quillmere.html can).
WEB_PORT ?= 8000
web-serve: web
	@echo "Quillmere in the browser: http://127.0.0.1:$(WEB_PORT)/   (Ctrl+C stops the server)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(WEB_PORT)

# --- for developers -------------------------------------------------------------------------
bench: build-release
	build/release/quillmere-bench

# quillmere-bench for WebAssembly under node, and the native one at SSE4 (as wide as
# WebAssembly's vectors) and at its best, one thread each, taken in turn (tools/web/bench.sh).
web-bench:
	@$(MAKE) --no-print-directory build-release TARGETS=quillmere-bench
	@$(MAKE) --no-print-directory build-web TARGETS=quillmere-bench CMAKE_ARGS=-DQUILLMERE_BENCH=ON
	tools/web/bench.sh build/web-cmake/quillmere-bench.js build/release/quillmere-bench

# Turns a second of the Linux program (both SDL renderers) and of the page in Chromium, Firefox and
# WebKit, default and heavy world (tools/web/turns.sh; BEFORE=PROGRAM,WEB-FOLDER adds another build).
web-turns:
	@$(MAKE) --no-print-directory build-release TARGETS=quillmere
	@$(MAKE) --no-print-directory build-web TARGETS=quillmere-web-page
	tools/web/turns.sh $(if $(BEFORE),before=$(BEFORE)) now=build/release/quillmere,build/web

screenshot: build-release
	build/release/quillmere-screenshot docs/screenshot.png

# The Sun, enlarged, and four planets on their first arcs, cut out of the program's own drawing
# and scaled down: the desktop's icons, and the installed page's (platform/web/icons). The
# maskable one keeps the drawing within the middle 80 %, which every mask shape leaves whole.
ICON_SIZES = 48 64 128 256
WEB_ICON_SIZES = 192 512
ICON_CROP = convert build/icon.png -crop 512x512+0+88 +repage -filter Box
icons: build-release
	build/release/quillmere-screenshot build/icon.png sunRadius=12 mapScale=0.25 \
	    viewOffsetX=-144 viewOffsetY=44 frames=150
	for size in $(ICON_SIZES); do \
	    mkdir -p desktop/icons/$${size}x$${size}; \
	    $(ICON_CROP) -resize $${size}x$${size} -strip desktop/icons/$${size}x$${size}/quillmere.png; \
	done
	for size in $(WEB_ICON_SIZES); do \
	    $(ICON_CROP) -resize $${size}x$${size} -strip platform/web/icons/quillmere-$${size}.png; \
	done
	$(ICON_CROP) -resize 410x410 -background black -gravity center -extent 512x512 -strip \
	    platform/web/icons/quillmere-maskable-512.png

clean:
	rm -rf build
