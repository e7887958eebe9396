#!/usr/bin/env bash
# Installs the build into a staging folder as `make install` would into /usr, and builds the
# Debian package as `make package` does; checks what each holds. The staged program is left in
# STAGE for the window test to run.
# Usage: install_test.sh BUILD-DIR STAGE
set -euo pipefail

build=$1
stage=$2
work=$(mktemp -d)
source "$(dirname "$0")/checks.sh"
trap 'rm -rf "$work"' EXIT

# --- make install ------------------------------------------------------------------------------
rm -rf "$stage"
DESTDIR=$stage cmake --install "$build" --prefix /usr >"$work/install.log"
entry=$stage/usr/share/applications/quillmere.desktop
check "the program is installed into the prefix's bin folder" [ -x "$stage/usr/bin/quillmere" ]
check "the desktop entry is installed" [ -f "$entry" ]
check "the desktop entry is valid" desktop-file-validate "$entry"
key() { sed -n "s/^$1=//p" "$entry"; }
check "the desktop entry starts the installed program" [ "$(key Exec)" = quillmere ]
check "the desktop entry opens a terminal for the two questions" [ "$(key Terminal)" = true ]
check "the desktop entry names the icon" [ "$(key Icon)" = quillmere ]
icon_sizes() {
    local size file
    for size in 48 64 128 256; do
        file=$stage/usr/share/icons/hicolor/${size}x${size}/apps/quillmere.png
        [ "$(identify -format '%m %wx%h' "$file")" = "PNG ${size}x${size}" ] || return 1
    done
}
check "the icon is installed in the hicolor theme at 48, 64, 128 and 256 pixels" icon_sizes
check "nothing else is installed" \
    [ "$(find "$stage" -type f | wc -l)" -eq 6 ]

# --- make package ------------------------------------------------------------------------------
(cd "$build" && cpack -G DEB -B "$work/package" >"$work/cpack.log" 2>&1) || cat "$work/cpack.log"
deb=$(find "$work/package" -maxdepth 1 -name 'quillmere_*.deb' | head -n 1)
check "a Debian package is built" [ -n "$deb" ]
depends=$(dpkg-deb -I "$deb" 2>/dev/null | sed -n "s/^ Depends: //p" || true)
echo "Depends: $depends"
declares() {  # declares PACKAGE...: a dependency on one of these packages
    local names
    names=$(tr ',|' '\n\n' <<<"$depends" | sed 's/^ *//; s/ .*//')
    for package in "$@"; do
        grep -Fqx "$package" <<<"$names" && return 0
    done
    return 1
}
for package in libsdl2-2.0-0 libfreetype6 libfontconfig1 fonts-arphic-uming libx11-6; do
    check "the package depends on $package" declares "$package"
done
# PNG files are written only by the tools that make pictures for the README and the tests.
check "the package does not need SDL2_image" bash -c "! grep -q libsdl2-image <<<'$depends'"
# The text is drawn with FreeType itself; SDL2_ttf serves only the tests.
check "the package does not need SDL2_ttf" bash -c "! grep -q libsdl2-ttf <<<'$depends'"
# Highway's run-time library is libhwy1t64 where 64-bit time came to 32-bit systems.
check "the package depends on libhwy1" declares libhwy1 libhwy1t64
dpkg-deb -c "$deb" | awk '{print $NF}' >"$work/contents"
check "the package holds the program" grep -qx './usr/bin/quillmere' "$work/contents"
check "the package holds the desktop entry" \
    grep -qx './usr/share/applications/quillmere.desktop' "$work/contents"
check "the package holds the icons" \
    [ "$(grep -c '^./usr/share/icons/hicolor/[0-9x]*/apps/quillmere.png$' "$work/contents")" -eq 4 ]

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
