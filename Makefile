# The commands of Quillmere: `make run`, `make install`, `make package` for users (built
# without warnings as errors, so a newer compiler cannot stop them over a new warning) and
# `make test` for developers and CI (warnings are errors); `make windows` cross-builds the Windows
# program, its zip and its installer; `make web` builds the page for the browser and its zip, and
# `make web-serve` shows it on this machine. Each build is a preset of CMakePresets.json, and each test
# run the test preset of the same name, which holds its labels and environment.
JOBS ?= $(shell nproc)

.PHONY: run build install package windows test format-check build-release build-sanitize \
        build-clang build-tsan build-fuzz build-windows web web-serve build-web bench screenshot \
        icons clean

run: build
	@build/user/quillmere

build:
	@tools/install-deps.sh run
	cmake --preset user >/dev/null
	cmake --build --preset user -j $(JOBS) --target quillmere

# Into PREFIX (default /usr/local); DESTDIR stages the files elsewhere.
install: build
	cmake --install build/user $(if $(PREFIX),--prefix $(PREFIX))

# A Debian package of the same files, in build/user/package.
package: build
	cd build/user && cpack -G DEB -B package

# The Windows program, cross-built with mingw-w64, in build/windows: quillmere.exe (needs no DLL
# beside it), the portable quillmere-<version>-windows-x64.zip and quillmere-<version>-setup.exe.
windows:
	@$(MAKE) --no-print-directory build-windows WINDOWS_PRESET=windows-user

# Quillmere in the browser, in build/web: index.html, quillmere.js and quillmere.wasm, the font
# and the licences, for any static web host; and build/quillmere-<version>-web.zip of the same.
web:
	@$(MAKE) --no-print-directory build-web WEB_PRESET=web-user TARGETS=quillmere-web-zip

# The page on this machine, from a static server on 127.0.0.1 (the page cannot be opened as a
# file: the browser would not let it fetch the program and the font).
WEB_PORT ?= 8000
web-serve: web
	@echo "Quillmere in the browser: http://127.0.0.1:$(WEB_PORT)/   (Ctrl+C stops the server)"
	python3 -m http.server --bind 127.0.0.1 --directory build/web $(WEB_PORT)

test:
	@tools/install-deps.sh test
	@$(MAKE) --no-print-directory format-check
	@$(MAKE) --no-print-directory build-release
	ctest --preset release -j $(JOBS)
	@$(MAKE) --no-print-directory build-sanitize
	ctest --preset sanitize -j $(JOBS)
	@$(MAKE) --no-print-directory build-clang
	ctest --preset clang-release -j $(JOBS)
	@$(MAKE) --no-print-directory build-tsan
	ctest --preset tsan -j $(JOBS)
	@$(MAKE) --no-print-directory build-fuzz
	ctest --preset fuzz -j $(JOBS)
	@$(MAKE) --no-print-directory build-windows
	@# Under Wine a test that starts while the idle wineserver is exiting is cut off ("wine client
	@# error: recvmsg: Connection reset by peer"); the windows test preset runs a failed test once
	@# more, so only a failure that happens twice fails the stage.
	ctest --preset windows -j $(JOBS)
	@$(MAKE) --no-print-directory build-web
	ctest --preset web -j $(JOBS)
	@$(MAKE) --no-print-directory build-arm64 TARGETS="$(ARM64_TESTS)"
	tools/arm64/test.sh

# Every C and C++ source as .clang-format lays it out; `clang-format -i FILE` fixes one.
format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h' '*.c')

build-release:
	cmake --preset release >/dev/null
	cmake --build --preset release -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# The two fuzzers with clang's libFuzzer; `make test` runs a short seeded run of each.
build-fuzz:
	cmake --preset fuzz >/dev/null
	cmake --build --preset fuzz -j $(JOBS) --target quillmere-answers-fuzzer quillmere-turns-fuzzer

build-sanitize:
	cmake --preset sanitize >/dev/null
	cmake --build --preset sanitize -j $(JOBS)

# An optimised clang build, so that undefined behaviour one compiler happens to tolerate does not
# go unnoticed; `make test` runs the unit tests in it.
build-clang:
	cmake --preset clang-release >/dev/null
	cmake --build --preset clang-release -j $(JOBS)

# The unit tests under ThreadSanitizer, with at least two worker threads; any report fails.
UNIT_TESTS = platform_tests world_tests world_start_tests physics_tests render_tests app_tests bench_tests
build-tsan:
	cmake --preset tsan >/dev/null
	cmake --build --preset tsan -j $(JOBS) --target $(UNIT_TESTS)

# Highway and GoogleTest are cross-built once from Debian's source packages (build/windows/deps);
# the Windows programs and tests run under Wine in build/windows/wine. `make windows` builds with
# the windows-user preset, whose warnings are not fatal.
WINDOWS_PRESET ?= windows
build-windows:
	@tools/install-deps.sh windows
	tools/windows/deps.sh build/windows/deps
	cmake --preset $(WINDOWS_PRESET) >/dev/null
	cmake --build --preset $(WINDOWS_PRESET) -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# Highway, FreeType and GoogleTest are built for WebAssembly once from Debian's source packages
# (build/web-deps), with the font; the unit tests run under node. `make web` builds with the
# web-user preset, whose warnings are not fatal. Emscripten's optimiser needs Debian's acorn,
# which a node from elsewhere finds only through NODE_PATH (the presets set it for the links).
WEB_PRESET ?= web
build-web:
	@tools/install-deps.sh web
	tools/web/deps.sh build/web-deps
	NODE_PATH=/usr/share/nodejs cmake --preset $(WEB_PRESET) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset $(WEB_PRESET) -j $(JOBS) \
	    $(if $(TARGETS),--target $(TARGETS))

# The Linux program for ARM64, cross-built with g++-aarch64-linux-gnu against a private sysroot
# of arm64 libraries, Highway and GoogleTest (tools/arm64/deps.sh, in build/arm64); its tests run
# under qemu-aarch64 (tools/arm64/test.sh). The arm64 .deb: `make build-arm64 TARGETS=quillmere`,
# then `cd build/arm64/cmake && cpack -G DEB -B package`.
ARM64_PRESET ?= arm64
ARM64_TESTS = platform_tests physics_tests render_tests bench_tests
.PHONY: build-arm64
build-arm64:
	tools/arm64/deps.sh build/arm64
	cmake --preset $(ARM64_PRESET) >/dev/null
	cmake --build --preset $(ARM64_PRESET) -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

bench: build-release
	build/release/quillmere-bench

screenshot: build-release
	build/release/quillmere-screenshot docs/screenshot.png

# The desktop icons: the Sun, enlarged, and four planets on their first arcs, cut out of the
# program's own drawing and scaled down.
ICON_SIZES = 48 64 128 256
icons: build-release
	build/release/quillmere-screenshot build/icon.png sunRadius=12 mapScale=0.25 \
	    viewOffsetX=-144 viewOffsetY=44 frames=150
	for size in $(ICON_SIZES); do \
	    mkdir -p desktop/icons/$${size}x$${size}; \
	    convert build/icon.png -crop 512x512+0+88 +repage -filter Box -resize $${size}x$${size} \
	        -strip desktop/icons/$${size}x$${size}/quillmere.png; \
	done

clean:
	rm -rf build

# The browser build's speed beside the Linux build's: quillmere-bench for WebAssembly under node,
# and the native one at SSE4 (as wide as WebAssembly's vectors) and at its best, one thread each,
# taken in turn (tools/web/bench.sh); prints a markdown table naming the machine.
.PHONY: web-bench
web-bench:
	@$(MAKE) --no-print-directory build-release TARGETS=quillmere-bench
	@tools/install-deps.sh web
	tools/web/deps.sh build/web-deps
	NODE_PATH=/usr/share/nodejs cmake --preset web -DQUILLMERE_BENCH=ON >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build --preset web -j $(JOBS) --target quillmere-bench
	tools/web/bench.sh build/web-cmake/quillmere-bench.js build/release/quillmere-bench
