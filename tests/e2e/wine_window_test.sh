#!/usr/bin/env bash
# End-to-end test of the Windows program under Wine, in a real X server without a screen: the
# answers on its standard input, the window's caption and frame as they reach X, keys and clicks
# through X and Wine to the program, and the scene compared pixel for pixel with the Linux
# program's headless rendering of the same state. Texts are drawn by GDI here and by FreeType
# there, so the comparisons leave the text boxes out.
# Usage: wine_window_test.sh WINE-RUN QUILLMERE.EXE SCREENSHOT-TOOL XWM XMATCH XCLOSE
set -euo pipefail

wine_run=$1
exe=$2
screenshot=$3
xwm=$4
xmatch=$5
xclose=$6
work=$(mktemp -d)
source "$(dirname "$0")/checks.sh"
source "$(dirname "$0")/../../tools/windows/wine-prefix.sh"
quillmere_wine_prefix

source "$(dirname "$0")/xserver.sh"
source "$(dirname "$0")/keys.sh"
start_xserver 141 190
start_wm "$xwm"

# The answers as a Windows editor saves them: a byte-order mark (here on a line of its own, where
# a mark taken for a word would shift both answers) and CR LF line ends.
ANSWERS=$'\xEF\xBB\xBF\r\n200\r\n5\r\n'
render() {  # render NAME SETTING...: the Linux program's headless picture of a state
    local name=$1
    shift
    "$screenshot" "$work/$name.png" G=200 planetCount=5 "$@" >/dev/null
}
shows_within() {  # shows_within SECONDS PICTURE REGION
    "$xmatch" "$wid" "$2" "$1" "$3" "$work/failed-$(basename "$2")"
}
shows() { shows_within 5 "$@"; }
# Under Wine the key state is the focused window's: the window is focused before every key
# and click.
# A click is held for a tenth of a second: a shorter one can fall between two polls.
click_until() {  # click_until PICTURE REGION X Y
    for _ in 1 2 3; do
        xdotool windowfocus --sync "$wid" mousemove --window "$wid" "$3" "$4" sleep 0.1 \
            mousedown 1 sleep 0.15 mouseup 1
        sleep 0.4
        shows_within 3 "$1" "$2" && return 0
    done
    return 1
}
grab() {  # grab FILE REGION: that part of the window now
    import -window "$wid" -crop "$2" +repage "png:$1"
}
same_file() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }

SCENE="680x470+0+125"      # below the status lines and the pause banner, left of the minimap
LEFT_SCENE="410x440+0+125" # the same left of the menu panel
MINIMAP="101x80+690+10"    # the minimap's box above its label
INFO1="400x14+10+10"       # the first status line: G, time speed, bodies
RIGHT_SHIFT=Shift_R        # seen by Wine as the right Shift key

# --- start-up --------------------------------------------------------------------------------
printf '%s' "$ANSWERS" >"$work/answers"
# Wine gives every program the display of the first one in the prefix: none may be left.
wineserver -w || true
"$wine_run" "$exe" <"$work/answers" >"$work/program.stdout" 2>"$work/program.stderr" &
pid=$!
wid=$(timeout 60 xdotool search --sync --onlyvisible --name '^quillmere$' | head -n 1) || true
key_focus=(windowfocus --sync "$wid")
check "the window opens" [ -n "$wid" ]
if [ -z "$wid" ]; then
    cat "$work/program.stderr"
    exit 1
fi
hex=$(printf '0x%x' "$wid")
check "the caption is the program file's name" \
    [ "$(xprop -id "$wid" WM_NAME)" = 'WM_NAME(STRING) = "quillmere"' ]
check "the frame offers everything but maximise" \
    [ "$(xprop -id "$wid" _MOTIF_WM_HINTS)" = "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2e, 0x3e, 0x0, 0x0" ]
check "the window manager sees the frame hints when the window is mapped" \
    grep -qx "map $hex motif 0x3 0x2e 0x3e" "$work/xwm.log"
check "the client area is 800 x 600" \
    [ "$(xwininfo -id "$wid" | awk '/Width:/{w=$2} /Height:/{h=$2} END{print w "x" h}')" = 800x600 ]
sleep 1
check "the questions went to the redirected output as UTF-8" \
    grep -q '请输入引力常数 G : 请输入行星数量 (1-50): ' "$work/program.stdout"

# --- keys and clicks, and the scene as Linux draws it ----------------------------------------
render paused paused=1
render zoomed paused=1 mapScale=0.1
render menu paused=1 menuOpen=1
render placing paused=1 menuOpen=1 placingBlackHole=1
render placed paused=1 menuOpen=1 placingBlackHole=1 blackHole=250,450
check "the answers from a file with a byte-order mark and CR LF: G 200, five planets, as Linux draws them" \
    tap 0.4 "$work/paused.png" "$SCENE" Return Escape
check "the minimap as Linux draws it" shows "$work/paused.png" "$MINIMAP"

# Right Shift with an arrow sets the time speed (and the arrow zooms as well); left Shift does
# not count there.
changed() { ! same_file "$1" "$2"; }
grab "$work/info-50x.png" "$INFO1"
press 0.15 Shift_L Right
grab "$work/info-left-shift.png" "$INFO1"
check "left Shift with Right leaves the time speed" same_file "$work/info-50x.png" "$work/info-left-shift.png"
press 0.15 "$RIGHT_SHIFT" Right
grab "$work/info-right-shift.png" "$INFO1"
check "right Shift with Right changes the time speed" \
    changed "$work/info-50x.png" "$work/info-right-shift.png"
check "Left zooms in to 0.1" hold_until 20 "$work/zoomed.png" "$SCENE" Left
check "M brings the view back" tap 0.15 "$work/paused.png" "$SCENE" m

grey_pixels() { convert "$1" -fill black +opaque "rgb(150,150,150)" -fill white \
    -opaque "rgb(150,150,150)" -format "%[fx:round(mean*w*h)]" info:; }
launched() {
    for _ in 1 2 3; do
        press 0.1 f
        grab "$work/asteroid.png" "680x600+0+0"
        [ "$(grey_pixels "$work/asteroid.png")" -gt 0 ] && return 0
    done
    return 1
}
check "F launches a grey asteroid" launched

check "Enter and Escape again" tap 0.4 "$work/paused.png" "$SCENE" Return Escape
check "E opens the menu" tap 0.15 "$work/menu.png" "$LEFT_SCENE" e
check "B switches the click to placing black holes" tap 0.15 "$work/placing.png" "$LEFT_SCENE" b
check "a click places a black hole under the cursor" \
    click_until "$work/placed.png" "$LEFT_SCENE" 250 450

# --- closing ---------------------------------------------------------------------------------
closes() {
    local status=0
    "$xclose" "$wid"
    for _ in $(seq 300); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        status=999
        kill "$pid"
    else
        wait "$pid" || status=$?
    fi
    pid=""
    echo "exit status: $status"
    [ "$status" -eq 0 ]
}
check "closing the window ends the program with status 0" closes

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
