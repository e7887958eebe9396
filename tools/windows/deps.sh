#!/usr/bin/env bash
# Cross-builds the libraries the Windows program, its tests and benchmarks link, Highway,
# GoogleTest and Google Benchmark, from Debian's source packages of the versions this machine's
# Linux build uses, and installs them into PREFIX-DIR (tools/deps-from-source.sh). Does nothing
# for a library already built from the same version. The building happens in PREFIX-DIR-build.
# Run after `tools/install-deps.sh windows` (make build-windows runs both).
# Usage: tools/windows/deps.sh [PREFIX-DIR]      (default: build/windows/deps)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/deps-from-source.sh"
prefix=$(deps_dir "${1:-$root/build/windows/deps}")

deps_target=Windows
deps_packages=(highway googletest benchmark)
# Highway's build runs a program it built, through Wine in the project's prefix.
deps_cmake=(cmake -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake"
            -DQUILLMERE_WINE_PREFIX="${QUILLMERE_WINE_PREFIX:-$root/build/windows/wine}")
deps_build_needed "$prefix" "$prefix-build"
if [ ${#needed[@]} -gt 0 ]; then
    echo "Highway, GoogleTest and Google Benchmark for Windows ready in $prefix after $SECONDS s"
fi
