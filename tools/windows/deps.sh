#!/usr/bin/env bash
# Cross-builds the libraries the Windows program and its tests link, Highway and GoogleTest, from
# Debian's source packages of the versions this machine's Linux build uses, and installs them
# into PREFIX-DIR as static libraries with their CMake and pkg-config files. The sources come
# through apt with a private source list, lists and cache (tools/apt-source.sh): the machine's apt
# configuration and state are left as they are. Does nothing for a library already installed in
# that version.
# Usage: tools/windows/deps.sh [PREFIX-DIR]      (default: build/windows/deps)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
prefix=${1:-$root/build/windows/deps}
mkdir -p "$prefix"
prefix=$(cd "$prefix" && pwd)
work=$prefix-build
jobs=${JOBS:-$(nproc)}
"$root/tools/install-deps.sh" windows

# The version of the machine's own development package, so that both builds use one Highway and
# one GoogleTest; "" where it is not installed (then the newest source apt knows).
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
declare -A source_version=([highway]=$(installed_version libhwy-dev)
                           [googletest]=$(installed_version libgtest-dev)
                           [benchmark]=$(installed_version libbenchmark-dev))
stamp() { echo "$prefix/share/quillmere-deps/$1"; }
needed=()
for package in highway googletest benchmark; do
    want=${source_version[$package]}
    have=$(cat "$(stamp "$package")" 2>/dev/null || true)
    if [ -z "$have" ] || { [ -n "$want" ] && [ "$have" != "$want" ]; }; then
        needed+=("$package")
    fi
done
if [ ${#needed[@]} -eq 0 ]; then
    exit 0
fi

# --- the sources, through apt --------------------------------------------------------------------
source "$root/tools/apt-source.sh"
src=$work/src
rm -rf "$src"
echo "Fetching the sources of ${needed[*]} through apt"
apt_source_setup "$work/apt"
# The stamp names the installed version even where the newest source stood in for it, so that it
# is not fetched again.
for package in "${needed[@]}"; do
    apt_source_get "$src" "$package" "${source_version[$package]}"
done

# --- building them ------------------------------------------------------------------------------
unpacked() { find "$src" -mindepth 1 -maxdepth 1 -type d -name "$1-*" | head -n 1; }
# Highway's build runs a program it built, through Wine in the project's prefix.
wine_prefix=${QUILLMERE_WINE_PREFIX:-$root/build/windows/wine}
cross_build() {  # cross_build NAME SOURCE-DIR CMAKE-OPTION...
    local name=$1 tree=$2
    shift 2
    rm -rf "${work:?}/$name"
    cmake -G Ninja -S "$tree" -B "$work/$name" \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DQUILLMERE_WINE_PREFIX="$wine_prefix" \
        -DCMAKE_BUILD_TYPE=Release -DCMAKE_INSTALL_PREFIX="$prefix" -DBUILD_SHARED_LIBS=OFF \
        -DBUILD_TESTING=OFF "$@" >"$work/$name.log" 2>&1 &&
    cmake --build "$work/$name" -j "$jobs" >>"$work/$name.log" 2>&1 &&
    cmake --install "$work/$name" >>"$work/$name.log" 2>&1 || {
        cat "$work/$name.log" >&2
        return 1
    }
}
mkdir -p "$prefix/share/quillmere-deps"
for package in "${needed[@]}"; do
    tree=$(unpacked "$package")
    echo "Cross-building $(basename "$tree") into $prefix (at $SECONDS s)"
    case $package in
        # The library alone: no tests, contributions or examples.
        highway) cross_build highway "$tree" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_CONTRIB=OFF \
                     -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_INSTALL=ON ;;
        # -O2: the framework's speed does not matter, and -O3 takes twice as long to build.
        googletest) cross_build googletest "$tree" -DBUILD_GMOCK=ON -DINSTALL_GTEST=ON \
                        "-DCMAKE_CXX_FLAGS_RELEASE=-O2 -DNDEBUG" ;;
        # The library alone, for the benchmarks run under Wine. Debian reads no version from git:
        # 0.0.0 makes it take the one the project declares.
        benchmark) cross_build benchmark "$tree" -DBENCHMARK_ENABLE_TESTING=OFF \
                       -DBENCHMARK_ENABLE_GTEST_TESTS=OFF -DBENCHMARK_ENABLE_WERROR=OFF \
                       -DBENCHMARK_ENABLE_INSTALL=ON -DGIT_VERSION=0.0.0 ;;
    esac
    version=${source_version[$package]:-$(basename "$tree")}
    echo "$version" >"$(stamp "$package")"
done
echo "Highway, GoogleTest and Google Benchmark for Windows ready in $prefix after $SECONDS s"
rm -rf "$src"
apt_source_teardown
