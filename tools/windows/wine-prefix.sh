#!/usr/bin/env bash
# Makes the private Wine prefix the Windows build runs in, once: booted, and with the face "宋体"
# mapped to AR PL UMing, the Ming face Debian has (fonts-arphic-uming), as a Chinese Windows
# maps it to SimSun. The prefix lives in the build folder, never in the user's home; Wine's
# desktop integration (menus, file associations) and its .NET and HTML downloads are off.
# Needs no display and no standard input. Safe to run from several processes at once.
# Usage: tools/windows/wine-prefix.sh [PREFIX-DIR]      (default: build/windows/wine)
#        source tools/windows/wine-prefix.sh; quillmere_wine_prefix [PREFIX-DIR]
#        (or quillmere_wine_env [PREFIX-DIR] for the environment alone)

quillmere_wine_env() {  # quillmere_wine_env [PREFIX-DIR]: exports the environment Wine runs with
    local root
    root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
    local prefix=${1:-$root/build/windows/wine}
    mkdir -p "$(dirname "$prefix")"
    WINEPREFIX=$(cd "$(dirname "$prefix")" && pwd)/$(basename "$prefix")
    export WINEPREFIX
    export WINEARCH=win64
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
    # Wine takes the Windows code pages from the locale: the same UTF-8 one on every machine, so
    # that Chinese arguments and registry values pass unchanged and results do not depend on
    # the caller's locale.
    export LC_ALL=C.UTF-8
    unset LANGUAGE
    # Anything that caches under the home (Wine's downloads, Mesa's shaders) caches here instead.
    export XDG_CACHE_HOME=$WINEPREFIX/cache
}

quillmere_wine_prefix() {  # quillmere_wine_prefix [PREFIX-DIR]
    quillmere_wine_env "$@"
    [ -f "$WINEPREFIX/.quillmere-ready" ] && return 0
    # One process makes the prefix; any other waits for it, then finds it ready. Wine's own
    # processes must not inherit the lock, or the lingering wineserver would hold it.
    (
        flock 9
        [ -f "$WINEPREFIX/.quillmere-ready" ] && exit 0
        quillmere_make_wine_prefix 9>&-
    ) 9>"$WINEPREFIX.lock"
}

quillmere_make_wine_prefix() {
    local log=$WINEPREFIX.log
    # A prefix without the mark was interrupted half-way: start it again. Anything else in the
    # way is left alone.
    if [ -e "$WINEPREFIX/system.reg" ] || [ -d "$WINEPREFIX/drive_c" ]; then
        rm -rf "$WINEPREFIX"
    elif [ -e "$WINEPREFIX" ] && [ -n "$(ls -A "$WINEPREFIX")" ]; then
        echo "$WINEPREFIX is not empty and not a Wine prefix: not using it" >&2
        return 1
    fi
    echo "Making the Wine prefix $WINEPREFIX" >&2
    # Wine prints a harmless complaint about the 32-bit rundll32 that a 64-bit-only Wine cannot
    # have, whatever WINEDEBUG says; the log keeps it out of sight.
    if ! wine wineboot -i </dev/null >"$log" 2>&1 || ! wineserver -w; then
        cat "$log" >&2
        return 1
    fi
    # reg.exe reads a UTF-16 file with its byte-order mark whatever the code page.
    printf '\xef\xbb\xbfWindows Registry Editor Version 5.00\r\n\r\n%s\r\n%s\r\n' \
        '[HKEY_CURRENT_USER\Software\Wine\Fonts\Replacements]' \
        '"宋体"="AR PL UMing CN"' | iconv -f UTF-8 -t UTF-16LE >"$WINEPREFIX/drive_c/fonts.reg"
    if ! wine reg import 'C:\fonts.reg' </dev/null >>"$log" 2>&1 || ! wineserver -w; then
        cat "$log" >&2
        return 1
    fi
    rm -f "$WINEPREFIX/drive_c/fonts.reg"
    touch "$WINEPREFIX/.quillmere-ready"
}

if [ "${BASH_SOURCE[0]}" = "$0" ]; then
    set -euo pipefail
    quillmere_wine_prefix "$@"
fi
