# The commands of Quillmere: `make run`, `make install`, `make package` for users (built
# without warnings as errors, so a newer compiler cannot stop them over a new warning) and
# `make test` for developers and CI (warnings are errors); `make windows` cross-builds the Windows
# program, its zip and its installer; `make web` builds the page for the browser and its zip,
# `make web-serve` shows it on this machine.
JOBS ?= $(shell nproc)

.PHONY: run build install package windows test format-check build-release build-sanitize \
        build-clang build-tsan build-fuzz build-windows web web-serve build-web bench screenshot \
        icons clean

run: build
	@build/user/quillmere

build:
	@tools/install-deps.sh run
	cmake --preset user >/dev/null
	cmake --build build/user -j $(JOBS) --target quillmere

# Into PREFIX (default /usr/local); DESTDIR stages the files elsewhere.
install: build
	cmake --install build/user $(if $(PREFIX),--prefix $(PREFIX))

# A Debian package of the same files, in build/user/package.
package: build
	cd build/user && cpack -G DEB -B package

# The Windows program, cross-built with mingw-w64, in build/windows: quillmere.exe (needs no DLL
# beside it), the portable quillmere-<version>-windows-x64.zip and quillmere-<version>-setup.exe.
windows:
	@$(MAKE) --no-print-directory build-windows WERROR=OFF

# Quillmere in the browser, in build/web: index.html, quillmere.js and quillmere.wasm, the font
# and the licences, for any static web host; and build/quillmere-<version>-web.zip of the same.
web:
	@$(MAKE) --no-print-directory build-web WERROR=OFF TARGETS=quillmere-web-zip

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
	cd build/release && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory build-sanitize
	cd build/sanitize && ctest --output-on-failure -L unit -j $(JOBS)
	@$(MAKE) --no-print-directory build-clang
	cd build/clang-release && ctest --output-on-failure -L unit -j $(JOBS)
	@$(MAKE) --no-print-directory build-tsan
	cd build/tsan && TSAN_OPTIONS=halt_on_error=1 ctest --output-on-failure -L unit -j $(JOBS)
	@$(MAKE) --no-print-directory build-fuzz
	cd build/fuzz && ctest --output-on-failure -L fuzz -j $(JOBS)
	@$(MAKE) --no-print-directory build-windows
	cd build/windows/cmake && ctest --output-on-failure -L 'unit|windows' -j $(JOBS)
	@$(MAKE) --no-print-directory build-web
	cd build/web/cmake && ctest --output-on-failure -L 'unit|web' -j $(JOBS)

# Every C and C++ source as .clang-format lays it out; `clang-format -i FILE` fixes one.
format-check:
	clang-format --dry-run --Werror $$(git ls-files '*.cpp' '*.h' '*.c')

build-release:
	cmake --preset release -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/release -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# The two fuzzers with clang's libFuzzer; `make test` runs a short seeded run of each.
build-fuzz:
	cmake --preset fuzz -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/fuzz -j $(JOBS) --target quillmere-answers-fuzzer quillmere-turns-fuzzer

build-sanitize:
	cmake --preset sanitize -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/sanitize -j $(JOBS)

# An optimised clang build, so that undefined behaviour one compiler happens to tolerate does not
# go unnoticed; `make test` runs the unit tests in it.
build-clang:
	cmake --preset clang-release -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/clang-release -j $(JOBS)

# The unit tests under ThreadSanitizer, with at least two worker threads; any report fails.
UNIT_TESTS = platform_tests world_tests world_start_tests physics_tests render_tests app_tests
build-tsan:
	cmake --preset tsan -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/tsan -j $(JOBS) --target $(UNIT_TESTS)

# Highway and GoogleTest are cross-built once from Debian's source packages (build/windows/deps);
# the Windows programs and tests run under Wine in build/windows/wine.
WERROR ?= ON
build-windows:
	@tools/install-deps.sh windows
	tools/windows/deps.sh build/windows/deps
	cmake --preset windows -DQUILLMERE_WERROR=$(WERROR) >/dev/null
	cmake --build build/windows/cmake -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

# Highway, FreeType and GoogleTest are built for WebAssembly once from Debian's source packages
# (build/web/deps), with the font; the unit tests run under node. Emscripten's optimiser needs
# Debian's acorn, which a node from elsewhere finds only through NODE_PATH.
build-web:
	@tools/install-deps.sh web
	tools/web/deps.sh build/web/deps
	NODE_PATH=/usr/share/nodejs cmake --preset web -DQUILLMERE_WERROR=$(WERROR) >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web/cmake -j $(JOBS) \
	    $(if $(TARGETS),--target $(TARGETS))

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
	tools/web/deps.sh build/web/deps
	NODE_PATH=/usr/share/nodejs cmake --preset web -DQUILLMERE_BENCH=ON >/dev/null
	NODE_PATH=/usr/share/nodejs cmake --build build/web/cmake -j $(JOBS) --target quillmere-bench
	tools/web/bench.sh build/web/cmake/quillmere-bench.js build/release/quillmere-bench
