#!/usr/bin/env bash
# Builds the libraries the browser program, its tests and benchmarks link, for WebAssembly with
# Debian's Emscripten, from Debian's source packages, and installs them into PREFIX-DIR as static
# libraries with their CMake files: Highway 1.2.0 (the next Debian release's: the first with
# double lanes on WebAssembly), FreeType, GoogleTest and Google Benchmark (the versions of this
# machine's Linux build). FreeType flattens curves as it does on x86-64, so that the browser draws
# the Linux program's pixels (tools/web/patches). Then cuts the program's font out of AR PL UMing
# (tools/web/font-subset.py) into PREFIX-DIR/share/quillmere, and checks that the subset draws
# every character at every size as the full face does, and that the WebAssembly FreeType draws as
# the machine's. The libraries are built as the Windows ones are (tools/deps-from-source.sh).
# Does nothing for a library already built from the same version and patches. The building
# happens in PREFIX-DIR-build. Run after `tools/install-deps.sh web` (make build-web runs both).
# Usage: tools/web/deps.sh [PREFIX-DIR]      (default: build/web-deps)
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
source "$root/tools/deps-from-source.sh"
prefix=$(deps_dir "${1:-$root/build/web-deps}")
work=$prefix-build

# Emscripten's optimiser loads Debian's acorn, which a Node.js from elsewhere does not look for.
export NODE_PATH=/usr/share/nodejs${NODE_PATH:+:$NODE_PATH}
# Node.js 18 and later run Emscripten 3.1.6's programs only without their own fetch.
node=(node --no-experimental-fetch)
font_dir=$prefix/share/quillmere
autofit_dir=$prefix/share/freetype/autofit

deps_target=WebAssembly
deps_packages=(highway freetype googletest benchmark)
deps_cmake=(emcmake cmake)
deps_patches=$root/tools/web/patches
# Highway from the next release, the first with double lanes on WebAssembly, with WebAssembly's
# 128-bit vectors as its one target.
source_version[highway]=""
source_suite[highway]=trixie
upstream_version[highway]=1.2.0
highway_options+=(-DCMAKE_CXX_FLAGS=-msimd128)
# The auto-hinter's own characters, which the font subset must keep.
deps_after_build() {
    if [ "$1" = freetype ]; then
        mkdir -p "$autofit_dir"
        cp "$2/src/autofit/afblue.dat" "$2/src/autofit/afscript.h" "$autofit_dir"
    fi
}
deps_build_needed "$prefix" "$work"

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
                "$(deps_stamp "$prefix" freetype)"
    done
    echo "FreeType for WebAssembly draws both as the machine's: $(tail -n 1 "$check/web.txt")"
fi

echo "Highway, FreeType, GoogleTest and Google Benchmark for WebAssembly in $prefix;" \
    "the font in $font_dir (after $SECONDS s)"
echo "Configure with the toolchain /usr/share/emscripten/cmake/Modules/Platform/Emscripten.cmake," \
    "-DCMAKE_FIND_ROOT_PATH=$prefix and NODE_PATH=/usr/share/nodejs for the link (docs/web.md);" \
    "run with: ${node[*]}"
