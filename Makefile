# The two commands of Quillmere: `make run` and `make test`.
JOBS ?= $(shell nproc)

.PHONY: run test build-release build-sanitize bench screenshot clean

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

build-release:
	cmake --preset release -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/release -j $(JOBS) $(if $(TARGETS),--target $(TARGETS))

build-sanitize:
	cmake --preset sanitize -DQUILLMERE_WERROR=ON >/dev/null
	cmake --build build/sanitize -j $(JOBS)

bench: build-release
	build/release/quillmere-bench

screenshot: build-release
	build/release/quillmere-screenshot docs/screenshot.png

clean:
	rm -rf build
