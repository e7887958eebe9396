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
source "$root/tools/apt-source.sh"
apt_source_prefix "${1:-$root/build/windows/deps}"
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
# Highway's build runs a program it built, through Wine in the project's prefix.
wine_prefix=${QUILLMERE_WINE_PREFIX:-$root/build/windows/wine}
cross_build() {  # cross_build NAME SOURCE-DIR CMAKE-OPTION...
    local name=$1 tree=$2
    shift 2
    apt_source_build "$name" "$tree" cmake \
        -DCMAKE_TOOLCHAIN_FILE="$root/cmake/mingw-w64-x86_64.cmake" \
        -DQUILLMERE_WINE_PREFIX="$wine_prefix" "$@"
}
mkdir -p "$prefix/share/quillmere-deps"
for package in "${needed[@]}"; do
    tree=$(apt_source_unpacked "$src" "$package")
    echo "Cross-building $(basename "$tree") into $prefix (at $SECONDS s)"
    case $package in
        # The library alone: no tests, contributions or examples.
        highway) cross_build highway "$tree" -DHWY_ENABLE_TESTS=OFF -DHWY_ENABLE_CONTRIB=OFF \
                     -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_INSTALL=ON ;;
        googletest) cross_build googletest "$tree" "${googletest_options[@]}" ;;
        # For the benchmarks run under Wine.
        benchmark) cross_build benchmark "$tree" "${benchmark_options[@]}" ;;
    esac
    version=${source_version[$package]:-$(basename "$tree")}
    echo "$version" >"$(stamp "$package")"
done
echo "Highway, GoogleTest and Google Benchmark for Windows ready in $prefix after $SECONDS s"
rm -rf "$src"
apt_source_teardown
