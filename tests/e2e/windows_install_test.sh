#!/usr/bin/env bash
# Installs the Windows program under Wine with its installer, silently, as an administrator would;
# checks the installed files, the Start-menu shortcut, the entry under Windows' installed
# programs and that the installed program starts; then uninstalls it the way Windows does, with
# the registered command, and checks that nothing is left. Runs in the project's Wine prefix;
# needs no display of its own (the program's window opens on a private Xvfb).
# Usage: windows_install_test.sh quillmere-VERSION-setup.exe WININSPECT.exe [WINE-PREFIX]
set -euo pipefail

setup=$(realpath "$1")
inspect=$(realpath "$2")
here=$(cd "$(dirname "$0")" && pwd)
source "$here/checks.sh"
source "$here/../../tools/windows/wine-prefix.sh"
quillmere_wine_prefix ${3:+"$3"}
set +e  # the checks report failures; the script goes on to the next one

version=$(basename "$setup" | sed -n 's/^quillmere-\(.*\)-setup\.exe$/\1/p')
built_exe=$(dirname "$setup")/quillmere.exe
drive=$WINEPREFIX/drive_c
instdir="$drive/Program Files/Quillmere"
win_instdir='C:\Program Files\Quillmere'
shortcut="$drive/ProgramData/Microsoft/Windows/Start Menu/Programs/Quillmere.lnk"
win_shortcut='C:\ProgramData\Microsoft\Windows\Start Menu\Programs\Quillmere.lnk'
key='HKLM\Software\Microsoft\Windows\CurrentVersion\Uninstall\Quillmere'
work=$(mktemp -d)
program=""
cleanup() {
    [ -n "$program" ] && kill -KILL -- "-$program" 2>/dev/null
    rm -rf "$work" "$drive/quillmere-uninstall.bat"
}
trap cleanup EXIT

run() { wine "$@" </dev/null; }
# The data of one value of the uninstall key, as reg.exe prints it ("" when there is none).
value() {
    run reg query "$key" /v "$1" 2>/dev/null | tr -d '\r' |
        sed -n "s/^ *$1 \{4\}REG_[A-Z_]* \{4\}//p"
}
equals() { [ "$1" = "$2" ] || { echo "  got \"$1\", expected \"$2\""; return 1; }; }
field() { tr -d '\r' <"$2" | sed -n "s/^$1=//p"; }

# A run that stopped half-way leaves its install behind; start from none.
if [ -e "$instdir/uninstall.exe" ]; then
    run "$instdir/uninstall.exe" /S
    wineserver -w
fi
rm -rf "$instdir" "$shortcut"
run reg delete "$key" /f >/dev/null 2>&1

# --- installing --------------------------------------------------------------------------------
check "the installer runs silently and succeeds" run "$setup" /S
for file in quillmere.exe README.txt uninstall.exe; do
    check "$file is installed in Program Files" [ -f "$instdir/$file" ]
done
check "the installed program is the one built" cmp -s "$instdir/quillmere.exe" "$built_exe"
system_dlls_only() {  # every DLL the program imports is part of Windows: none shipped beside it
    local dll imports
    imports=$(x86_64-w64-mingw32-objdump -p "$instdir/quillmere.exe" | sed -n 's/^\tDLL Name: //p')
    [ -n "$imports" ] || return 1
    for dll in $imports; do
        # API sets (api-ms-win-..., ext-ms-win-...) are names the Windows loader resolves itself;
        # Wine has no files for them either.
        case ${dll,,} in api-ms-win-* | ext-ms-win-*) continue ;; esac
        if [ -z "$(find "$drive/windows/system32" -maxdepth 1 -iname "$dll")" ]; then
            echo "  $dll is not a Windows DLL"
            return 1
        fi
    done
}
check "the program needs no DLL beside it" system_dlls_only

# What Windows reads from the program file: Explorer's version column, the icon, the DPI mode.
run "$inspect" exe "$win_instdir\\quillmere.exe" >"$work/exe"
check "the program's version information names it" equals "$(field product "$work/exe")" Quillmere
check "the program's version is $version" equals "$(field version "$work/exe")" "$version"
check "the program's fixed version is $version" \
    equals "$(field fixed-version "$work/exe")" "$version.0"
check "the program's icon has 16 to 256 pixels" \
    equals "$(field icon-sizes "$work/exe")" "16 32 48 64 128 256"
check "the program is per-monitor DPI aware, so Windows never stretches its picture" \
    equals "$(field dpiAwareness "$work/exe")/$(field dpiAware "$work/exe")" \
    "PerMonitorV2, PerMonitor/true/pm"

check "the Start menu has a shortcut for every user" [ -f "$shortcut" ]
run "$inspect" link "$win_shortcut" >"$work/link"
check "the shortcut starts the installed program" \
    equals "$(field target "$work/link")" "$win_instdir\\quillmere.exe"
check "the shortcut shows the program's icon" \
    equals "$(field icon "$work/link"),$(field icon-index "$work/link")" \
    "$win_instdir\\quillmere.exe,0"

check "Windows lists the program by name" equals "$(value DisplayName)" Quillmere
check "Windows lists its version" equals "$(value DisplayVersion)" "$version"
check "Windows lists its publisher" [ -n "$(value Publisher)" ]
check "Windows lists its icon" equals "$(value DisplayIcon)" "\"$win_instdir\\quillmere.exe\",0"
check "Windows knows where it is installed" equals "$(value InstallLocation)" "$win_instdir"
check "Windows has the uninstaller" \
    equals "$(value UninstallString)" "\"$win_instdir\\uninstall.exe\""
check "Windows has the silent uninstaller" \
    equals "$(value QuietUninstallString)" "\"$win_instdir\\uninstall.exe\" /S"
check "Windows offers no change or repair" equals "$(value NoModify)/$(value NoRepair)" "0x1/0x1"
size_in_kib() {  # the registered size is that of the installed files, in KiB
    local registered actual
    registered=$(($(value EstimatedSize)))
    actual=$(($(find "$instdir" -type f -printf '%s+' && echo 0)))
    actual=$(((actual + 1023) / 1024))
    echo "  registered $registered KiB, installed $actual KiB"
    [ "$registered" -ge $((actual - 1)) ] && [ "$registered" -le "$actual" ]
}
check "Windows lists the installed size" size_in_kib

# --- the installed program starts --------------------------------------------------------------
# It asks its two questions, then opens its window (on Xvfb) and runs until it is closed. Wine
# gives every program of a prefix the display of the desktop process the first one started:
# the programs above started it without one, so the prefix must be idle first.
wineserver -w
printf '200\n7\n' >"$work/answers"
# Wine's own errors stay quiet but for the loader's, which name a missing DLL.
WINEDEBUG=-all,err+module setsid xvfb-run -a -s "-screen 0 1024x768x24" \
    wine "$win_instdir\\quillmere.exe" \
    <"$work/answers" >"$work/stdout" 2>"$work/stderr" &
program=$!
asked() {  # the first question within 30 s
    for _ in $(seq 1 60); do
        grep -qF "请输入引力常数 G : " "$work/stdout" && return 0
        sleep 0.5
    done
    return 1
}
check "the installed program asks for G, in UTF-8" asked
sleep 3
running() {
    pgrep -s "$program" -f 'quillmere\.exe' >/dev/null && return 0
    echo "  it has ended; its error output:"
    sed 's/^/    /' "$work/stderr"
    return 1
}
check "the installed program still runs 3 s after the answers" running
# Ended through Wine, the program lets xvfb-run stop its X server, which removes its lock and
# socket: killed, they would stay in /tmp and take one display number more on every run.
wineserver -k
for _ in $(seq 50); do
    kill -0 "$program" 2>/dev/null || break
    sleep 0.1
done
{
    kill -KILL -- "-$program"
    wait "$program"
} 2>/dev/null
program=""

# --- uninstalling, as Windows' settings do -----------------------------------------------------
# The uninstaller copies itself away and returns at once, so that it can delete itself; the
# copy has ended when Wine's last process has.
printf '@%s\r\n@exit /b %%errorlevel%%\r\n' "$(value QuietUninstallString)" \
    >"$drive/quillmere-uninstall.bat"
check "the registered silent uninstaller succeeds" run cmd /c 'C:\quillmere-uninstall.bat'
wineserver -w
check "the program's folder is gone" [ ! -e "$instdir" ]
check "the shortcut is gone" [ ! -e "$shortcut" ]
unlisted() { ! run reg query "$key" >/dev/null 2>&1; }
check "Windows no longer lists the program" unlisted

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
