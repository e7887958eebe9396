#!/usr/bin/env bash
# Builds the libraries the browser program, its tests and benchmarks link, for WebAssembly with
# Debian's Emscripten, from Debian's source packages, and installs them into PREFIX-DIR as static
# libraries with their CMake files: Highway 1.2.0 (the next Debian release's: the first with
# double lanes on WebAssembly), FreeType, GoogleTest and Google Benchmark (the versions of this
# machine's Linux build). FreeType flattens curves as it does on x86-64, so that the browser draws
# the Linux program's pixels (tools/web/patches). Then cuts the program's font out of AR PL UMing
# (tools/web/font-subset.py) into PREFIX-DIR/share/quillmere, and checks that the subset draws
# every character at every size as the full face does, and that the WebAssembly FreeType draws as
# the machine's. The sources come through apt with a private source list, lists and cache
# (tools/apt-source.sh): the machine's apt configuration and state are left as they are. Does
# nothing for a library already installed in that version.
# Usage: tools/web/deps.sh [PREFIX-DIR]      (default: build/web-deps)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/apt-source.sh"
apt_source_prefix "${1:-$root/build/web-deps}"
"$root/tools/install-deps.sh" web

# Emscripten's optimiser loads Debian's acorn, which a Node.js from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Node.js 18 and later run Emscripten 3.1.6's programs only without their own fetch.
node=(node --no-experimental-fetch)
patches=$root/tools/web/patches
font_dir=$prefix/share/quillmere
autofit_dir=$prefix/share/freetype/autofit

# The version of the machine's own development package, so that the Linux and the browser builds
# use one FreeType, one GoogleTest and one Google Benchmark; "" where it is not installed (then
# the newest source of the machine's release).
installed_version() { dpkg-query -W -f='${Version}' "$1" 2>/dev/null || true; }
declare -A source_version=([highway]=""
                           [freetype]=$(installed_version libfreetype-dev)
                           [googletest]=$(installed_version libgtest-dev)
                           [benchmark]=$(installed_version libbenchmark-dev))
# Highway comes from the next release, in this upstream version.
declare -A source_suite=([highway]=trixie)
declare -A upstream_version=([highway]=1.2.0)
# What a library was built from: its version and the patches applied to it.
recipe() {
    local package=$1
    echo "${upstream_version[$package]:-${source_version[$package]}}" \
        $(cat "$patches/$package"-*.patch 2>/dev/null | sha256sum | cut -c1-16)
}
stamp() { echo "$prefix/share/quillmere-deps/$1"; }
needed=()
for package in highway freetype googletest benchmark; do
    if [ "$(cat "$(stamp "$package")" 2>/dev/null || true)" != "$(recipe "$package")" ]; then
        needed+=("$package")
    fi
done

# --- the sources, through apt --------------------------------------------------------------------
src=$work/src
if [ ${#needed[@]} -gt 0 ]; then
    rm -rf "$src"
    echo "Fetching the sources of ${needed[*]} through apt"
    apt_source_setup "$work/apt" trixie
    for package in "${needed[@]}"; do
        apt_source_get "$src" "$package" "${source_version[$package]}" \
            "${source_suite[$package]:-}"
    done
fi

# --- building them ------------------------------------------------------------------------------
web_build() {  # web_build NAME SOURCE-DIR CMAKE-OPTION...
    local name=$1 tree=$2
    shift 2
    apt_source_build "$name" "$tree" emcmake cmake "$@"
}
mkdir -p "$prefix/share/quillmere-deps"
for package in "${needed[@]}"; do
    tree=$(apt_source_unpacked "$src" "$package")
    want=${upstream_version[$package]:-}
    if [ -n "$want" ] && [ "$(basename "$tree")" != "$package-$want" ]; then
        echo "The archive's $package is $(basename "$tree"), not $want" >&2
        exit 1
    fi
    for patch in "$patches/$package"-*.patch; do
        [ -f "$patch" ] || continue
        patch -d "$tree" -p1 --quiet <"$patch"
    done
    echo "Building $(basename "$tree") for WebAssembly into $prefix (at $SECONDS s)"
    case $package in
        # The library alone, with WebAssembly's 128-bit vectors as its one target.
        highway) web_build highway "$tree" -DCMAKE_CXX_FLAGS=-msimd128 -DHWY_ENABLE_TESTS=OFF \
                     -DHWY_ENABLE_CONTRIB=OFF -DHWY_ENABLE_EXAMPLES=OFF -DHWY_ENABLE_INSTALL=ON ;;
        # TrueType fonts need none of the compression and image libraries.
        freetype) web_build freetype "$tree" -DFT_DISABLE_ZLIB=ON -DFT_DISABLE_BZIP2=ON \
                      -DFT_DISABLE_PNG=ON -DFT_DISABLE_HARFBUZZ=ON -DFT_DISABLE_BROTLI=ON
                  # The auto-hinter's own characters, which the font subset must keep.
                  mkdir -p "$autofit_dir"
                  cp "$tree/src/autofit/afblue.dat" "$tree/src/autofit/afscript.h" "$autofit_dir" ;;
        googletest) web_build googletest "$tree" "${googletest_options[@]}" ;;
        # For the benchmarks run under Node.js.
        benchmark) web_build benchmark "$tree" "${benchmark_options[@]}" ;;
    esac
    recipe "$package" >"$(stamp "$package")"
done
if [ ${#needed[@]} -gt 0 ]; then
    rm -rf "$src"
    apt_source_teardown
fi

# --- the font ------------------------------------------------------------------------------------
font_stamp=$(cat "$font_dir/quillmere-font.stamp" 2>/dev/null || true)
/usr/bin/python3 "$root/tools/web/font-subset.py" "$font_dir" "$autofit_dir"
# The checks run whenever the font or FreeType was made again.
if [ "$font_stamp" != "$(cat "$font_dir/quillmere-font.stamp")" ] ||
    [[ " ${needed[*]} " == *" freetype "* ]]; then
    echo "Checking the font subset and FreeType for WebAssembly (at $SECONDS s)"
    check=$work/check
    mkdir -p "$check"
    chars=$font_dir/quillmere-font-chars.txt
    full=/usr/share/fonts/truetype/arphic/uming.ttc#0
    subset=$font_dir/quillmere-font.ttf
    # shellcheck disable=SC2046  # pkg-config's flags are words
    g++ -std=c++20 -O2 "$root/tools/web/check-font-subset.cpp" -o "$check/native" \
        $(pkg-config --cflags --libs freetype2)
    em++ -std=c++20 -O2 "$root/tools/web/check-font-subset.cpp" -o "$check/web.js" \
        -I"$prefix/include/freetype2" "$prefix/lib/libfreetype.a" -sNODERAWFS=1 \
        -sALLOW_MEMORY_GROWTH=1
    # A failed check leaves what it found at fault to be made again on the next run, and the
    # check to be run again.
    check_failed() {  # check_failed MESSAGE STAMP...
        echo "$1" >&2
        shift
        rm -f "$font_dir/quillmere-font.stamp" "$@"
        exit 1
    }
    "$check/native" "$chars" "$full" "$subset" ||
        check_failed "The font subset draws differently from the full face"
    for font in "$full" "$subset"; do
        "$check/native" "$chars" "$font" >"$check/native.txt"
        "${node[@]}" "$check/web.js" "$chars" "$font" >"$check/web.txt"
        diff "$check/native.txt" "$check/web.txt" >&2 ||
            check_failed "FreeType for WebAssembly draws $font differently from the machine's" \
                "$(stamp freetype)"
    done
    echo "FreeType for WebAssembly draws both as the machine's: $(tail -n 1 "$check/web.txt")"
fi

echo "Highway, FreeType, GoogleTest and Google Benchmark for WebAssembly in $prefix;" \
    "the font in $font_dir (after $SECONDS s)"
echo "Configure with the toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake," \
    "-DCMAKE_FIND_ROOT_PATH=$prefix and NODE_PATH=/usr/share/nodejs for the link (docs/web.md);" \
    "run with: ${node[*]}"
