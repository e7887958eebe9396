# The two commands of Quillmere: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test build-release build-sanitize build-clang build-fuzz bench screenshot clean

run:
	@tools/install-deps.sh run
	@$(MAKE) --no-print-directory build-release TARGETS=quillmere
	@build/release/quillmere

test:
	@tools/install-deps.sh test
	@$(MAKE) --no-print-directory build-release
	cd build/release && ctest --output-on-failure -j $(JOBS)
	@$(MAKE) --no-print-directory build-sanitize
	cd build/sanitize && ctest --output-on-failure -L unit -j $(JOBS)
	@$(MAKE) --no-print-directory build-clang
	cd build/clang-release && ctest --output-on-failure -L unit -j $(JOBS)
	@$(MAKE) --no-print-directory build-fuzz
	cd build/fuzz && ctest --output-on-failure -L fuzz -j $(JOBS)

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

bench: build-release
	build/release/quillmere-bench

screenshot: build-release
	build/release/quillmere-screenshot docs/screenshot.png

clean:
	rm -rf build
