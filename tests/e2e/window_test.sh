#!/usr/bin/env bash
# End-to-end test of the real program in a real X server without a screen: answers on its
# standard input, keys and clicks through xdotool, the window compared pixel for pixel with
# headless renderings of the state the keys must have produced (quillmere-screenshot).
#
# The program first runs under a stand-in window manager (xwm) that, like a desktop's, activates
# a window only when asked; then the installed copy runs with no window manager at all.
# Usage: window_test.sh QUILLMERE XCLOSE SCREENSHOT-TOOL XWM XMATCH [INSTALLED-QUILLMERE]
set -euo pipefail

bin=$1
xclose=$2
screenshot=$3
xwm=$4
xmatch=$5
installed=${6:-}
work=$(mktemp -d)
source "$(dirname "$0")/checks.sh"

source "$(dirname "$0")/xserver.sh"
source "$(dirname "$0")/keys.sh"
start_xserver 91 140

# --- helpers -------------------------------------------------------------------------------
shot() {  # shot FILE: the window's client area
    import -window "$wid" "png:$1"
}
render() {  # render NAME SETTING...: the headless picture of a state, as $work/NAME.png
    local name=$1
    shift
    "$screenshot" "$work/$name.png" "$@"
}
pixel() {  # pixel FILE X Y -> "R,G,B"
    convert "$1" -format "%[fx:round(255*p{$2,$3}.r)],%[fx:round(255*p{$2,$3}.g)],%[fx:round(255*p{$2,$3}.b)]" info:
}
count_colour() {  # count_colour FILE WxH+X+Y R,G,B -> number of pixels of that exact colour
    convert "$1" -crop "$2" +repage -fill black +opaque "rgb($3)" -fill white -opaque "rgb($3)" \
        -format "%[fx:round(mean*w*h)]" info:
}
is_pixel() { [ "$(pixel "$1" "$2" "$3")" = "$4" ]; }
has_colour() { [ "$(count_colour "$1" "$2" "$3")" -gt 0 ]; }
lacks_colour() { [ "$(count_colour "$1" "$2" "$3")" -eq 0 ]; }
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
not_same() { ! same "$1" "$2"; }
same_region() {  # same_region A B WxH+X+Y
    convert "$1" -crop "$3" +repage "$work/ra.png"
    convert "$2" -crop "$3" +repage "$work/rb.png"
    same "$work/ra.png" "$work/rb.png"
}
not_same_region() { ! same_region "$@"; }
all_black() {  # all_black FILE WxH+X+Y
    local size=${2%%+*}
    [ "$(count_colour "$1" "$2" "0,0,0")" -eq $(( ${size%x*} * ${size#*x} )) ]
}
bounding_box() {  # bounding_box FILE R,G,B -> WxH+X+Y of the pixels of that colour, or nothing
    convert "$1" -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" -format "%@" info: 2>/dev/null |
        grep -v '^0x0' || true
}
box_centre_x() { local b=$1 w=${1%%x*}; b=${b#*+}; echo $(( ${b%%+*} + w / 2 )); }
box_centre_y() { local b=$1 h=${1#*x}; h=${h%%+*}; echo $(( ${b##*+} + h / 2 )); }

failed_picture=0
# The window shows the picture (in REGION, or whole and at its size) within SECONDS.
shows_within() {  # shows_within SECONDS PICTURE [REGION]
    failed_picture=$((failed_picture + 1))
    "$xmatch" "$wid" "$2" "$1" "${3:-}" "$work/failed-$failed_picture.png"
}
shows() { shows_within 5 "$@"; }  # shows PICTURE [REGION]
click() {  # click X Y: a left click at client coordinates
    xdotool mousemove --window "$wid" "$1" "$2" sleep 0.1 mousedown 1 sleep 0.15 mouseup 1
    sleep 0.4
}
click_until() {  # click_until PICTURE REGION X Y: click until the window shows PICTURE
    for _ in 1 2 3; do
        click "$3" "$4"
        shows_within 3 "$1" "$2" && return 0
    done
    return 1
}

focused() {  # focused WINDOW: the X server's keyboard focus is on the window
    [ "$(xdotool getwindowfocus 2>/dev/null)" = "$1" ]
}
becomes_focused() {
    for _ in $(seq 30); do
        focused "$1" && return 0
        sleep 0.1
    done
    return 1
}
caption() { xprop -id "$1" WM_NAME | sed -n 's/^WM_NAME([A-Z_]*) = "\(.*\)"$/\1/p'; }
start() {  # start PROGRAM ANSWERS NAME: the program with its answers on standard input, its
           # output in $work/NAME.stdout and .stderr; sets pid and wid (empty if no window opens)
    printf '%s' "$2" >"$work/$3.answers"
    "$1" <"$work/$3.answers" >"$work/$3.stdout" 2>"$work/$3.stderr" &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^quillmere$' | head -n 1) || true
}
closes() {  # closes: the window manager's close request ends the program with status 0
    local status=0
    "$xclose" "$wid"
    for _ in $(seq 300); do  # a busy machine may take a while to end the program
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        status=999  # still running
        kill "$pid"
    else
        wait "$pid" || status=$?
    fi
    pid=""
    echo "exit status: $status"
    [ "$status" -eq 0 ]
}

SUN="255,255,85"
RED="200,50,50"               # the first planet and its trail
SCENE="680x600+0+0"           # the surface left of the minimap
INFO1="400x14+10+10"          # the first status line: G, time speed, bodies
INFO4="100x14+10+70"          # the fourth: destroyed bodies
PANEL_SUN="300x14+440+375"    # the menu's Sun radius line (no planet selected)
PANEL_HOLES="300x14+440+401"  # the menu's black-hole count line (no planet selected)

# --- the window as the window manager sees it -----------------------------------------------
start_wm "$xwm"

start "$bin" $'100 7\n' program
check "the window opens" [ -n "$wid" ]
if [ -z "$wid" ]; then
    cat "$work/program.stderr"
    exit 1
fi
hex=$(printf '0x%x' "$wid")
name=$(basename "$bin")
check "the caption is the program file's name" [ "$(caption "$wid")" = "${name%.*}" ]
check "the frame offers everything but maximise" \
    [ "$(xprop -id "$wid" _MOTIF_WM_HINTS)" = "_MOTIF_WM_HINTS(_MOTIF_WM_HINTS) = 0x3, 0x2e, 0x3e, 0x0, 0x0" ]
check "the window manager sees the frame hints when the window is mapped" \
    grep -qx "map $hex motif 0x3 0x2e 0x3e" "$work/xwm.log"
check "the window asks to be activated, with a time stamp" \
    grep -Eq "^activate $hex source 1 time [1-9][0-9]*$" "$work/xwm.log"
check "the window has the keyboard focus without a click" becomes_focused "$wid"
check "the window is the active window" \
    bash -c "xprop -root _NET_ACTIVE_WINDOW | grep -q '# $hex\$'"
sleep 0.5
check "the questions were asked" grep -q '请输入引力常数 G : 请输入行星数量 (1-50): ' "$work/program.stdout"

shot "$work/first.png"
check "the window's client area is 800 x 600" \
    [ "$(identify -format '%wx%h' "$work/first.png")" = "800x600" ]
check "the Sun's colour at (400, 300)" is_pixel "$work/first.png" 400 300 "$SUN"
check "white text in the first status line" has_colour "$work/first.png" 300x14+10+10 "255,255,255"
check "the first planet circles the Sun" has_colour "$work/first.png" 80x80+360+260 "200,50,50"

# A larger window shows the surface unscaled at its top-left and black around it.
xdotool windowsize --sync "$wid" 1000 700
sleep 0.5
shot "$work/large.png"
check "the window can be enlarged" [ "$(identify -format '%wx%h' "$work/large.png")" = "1000x700" ]
check "the surface stays unscaled at the top-left" is_pixel "$work/large.png" 400 300 "$SUN"
check "the window right of the surface is black" all_black "$work/large.png" 200x700+800+0
check "the window below the surface is black" all_black "$work/large.png" 800x100+0+600
xdotool windowsize --sync "$wid" 800 600
sleep 0.5

# Enter and Escape together: the system restarts and is paused before it moves.
render paused paused=1
check "Enter and Escape: the initial system, paused" tap 0.4 "$work/paused.png" "" Return Escape

# --- time speed and zoom: every state below is fixed, so whole frames are compared ---------
render t10000 paused=1 timeScale=10000
render t10000-z01 paused=1 timeScale=10000 mapScale=0.1
render t1-z01 paused=1 timeScale=1 mapScale=0.1
render t001-z01 paused=1 timeScale=0.01 mapScale=0.1
render t001-z100 paused=1 timeScale=0.01 mapScale=100
render t10000-z100 paused=1 timeScale=10000 mapScale=100
check "Up raises the time speed to 10000x" hold_until 40 "$work/t10000.png" "" Up
check "Left zooms in to 0.1" hold_until 20 "$work/t10000-z01.png" "" Left
press 0.3 Shift_L Left
check "left Shift with Left only zooms" shows "$work/t10000-z01.png"
check "right Shift with Left sets the time speed to 1x" tap 0.15 "$work/t1-z01.png" "" Shift_R Left
check "Down lowers the time speed to 0.01x" hold_until 40 "$work/t001-z01.png" "" Down
check "Right zooms out to 100" hold_until 20 "$work/t001-z100.png" "" Right
press 0.3 Shift_L Right
check "left Shift with Right only zooms" shows "$work/t001-z100.png"
check "right Shift with Right sets the time speed to 10000x" \
    tap 0.15 "$work/t10000-z100.png" "" Shift_R Right

# The keypad's arrows are arrows while Num Lock is off, digits while it is on.
xdotool key Num_Lock
sleep 0.2
press 0.3 KP_Left
check "keypad 4 with Num Lock on does not zoom" shows "$work/t10000-z100.png"
xdotool key Num_Lock
sleep 0.2
check "keypad Left with Num Lock off zooms in" hold_until 20 "$work/t10000-z01.png" "" KP_Left
check "keypad Right with Num Lock off zooms out" hold_until 20 "$work/t10000-z100.png" "" KP_Right

check "M brings the view back to the Sun" tap 0.15 "$work/t10000.png" "" m

# --- panning: the Sun moves by whole steps of 8 pixels ---------------------------------------
sun_offset() {  # sun_offset FILE -> "DX DY" of the Sun from (400, 300)
    convert "$1" -crop "$SCENE" +repage "$work/scene.png"
    local box
    box=$(bounding_box "$work/scene.png" "$SUN")
    [ -n "$box" ] && echo "$(( $(box_centre_x "$box") - 400 )) $(( $(box_centre_y "$box") - 300 ))"
}
pan_x=0
pan_y=0
pans() {  # pans KEY AXIS DIRECTION: the key moves the scene along x or y, by steps of 8
    local offset dx dy
    for _ in 1 2 3; do
        press 0.1 "$1"
        shot "$work/pan.png"
        offset=$(sun_offset "$work/pan.png") || return 1
        read -r dx dy <<<"$offset"
        [ "$dx" -ne "$pan_x" ] || [ "$dy" -ne "$pan_y" ] && break
    done
    if [ "$2" = x ]; then
        [ "$dy" -eq "$pan_y" ] && [ $(( (dx - pan_x) * $3 )) -gt 0 ] || return 1
    else
        [ "$dx" -eq "$pan_x" ] && [ $(( (dy - pan_y) * $3 )) -gt 0 ] || return 1
    fi
    [ $((dx % 8)) -eq 0 ] && [ $((dy % 8)) -eq 0 ] || return 1
    pan_x=$dx
    pan_y=$dy
    render pan-ref paused=1 timeScale=10000 viewOffsetX="$dx" viewOffsetY="$dy"
    shows "$work/pan-ref.png"
}
check "W moves the scene down" pans w y 1
check "A moves the scene right" pans a x 1
check "S moves the scene up" pans s y -1
check "D moves the scene left" pans d x -1
check "M brings the view back after panning" tap 0.15 "$work/t10000.png" "" m

render asteroid paused=1 timeScale=10000 asteroids=1
check "F launches an asteroid: the status line counts eight bodies" \
    tap 0.15 "$work/asteroid.png" "$INFO1" f
shot "$work/launched.png"
check "F launches an asteroid: a grey body appears" has_colour "$work/launched.png" "$SCENE" "150,150,150"
check "Enter brings back the initial system, time speed and view" \
    tap 0.4 "$work/paused.png" "" Return Escape

# --- Space: trails go, bodies stay -------------------------------------------------------------
render running
check "Escape lets the system run again" tap 0.15 "$work/running.png" "90x14+10+90" Escape
sleep 0.8
render paused-banner paused=1
check "Escape pauses it" tap 0.15 "$work/paused-banner.png" "90x14+10+90" Escape
shot "$work/trails.png"
check "the first planet leaves a trail while running" \
    [ "$(count_colour "$work/trails.png" "$SCENE" "$RED")" -gt "$(count_colour "$work/paused.png" "$SCENE" "$RED")" ]
cleared() {  # cleared: no more of the first planet's colour is left than its disc, which a
    # later planet passing over it may hide in part
    [ "$(count_colour "$work/now.png" "$SCENE" "$RED")" -le "$(count_colour "$work/paused.png" "$SCENE" "$RED")" ]
}
space_clears() {
    for _ in 1 2 3; do
        press 0.1 space
        shot "$work/now.png"
        cleared && return 0
    done
    return 1
}
check "Space clears the trails: only the planet's disc is left" space_clears

# --- the menu and its keys -------------------------------------------------------------------
check "Enter and Escape before the menu" tap 0.4 "$work/paused.png" "" Return Escape
render menu paused=1 menuOpen=1
render placing paused=1 menuOpen=1 placingBlackHole=1
render placed paused=1 menuOpen=1 placingBlackHole=1 blackHole=430,300
render sun30 paused=1 menuOpen=1 sunRadius=30
render sun1.5 paused=1 menuOpen=1 sunRadius=1.5
check "E opens the menu over the paused system" tap 0.15 "$work/menu.png" "" e
check "B switches the click to placing black holes" tap 0.15 "$work/placing.png" "" b
check "a click places a black hole and the panel counts it" \
    click_until "$work/placed.png" "" 430 300
check "N clears the black holes" tap 0.15 "$work/placing.png" "" n
check "B switches placing off again" tap 0.15 "$work/menu.png" "" b
check "S grows the Sun to its largest, 30" hold_until 15 "$work/sun30.png" "$PANEL_SUN" s
check "the grown Sun is drawn at radius 30" tap 0.15 "$work/sun30.png" "" m
check "X shrinks the Sun to its smallest, 1.5" hold_until 15 "$work/sun1.5.png" "" x

# Picking: zoomed fully in, the planet is large enough for its outline to show; pan it left
# of the panel.
render menu-z01 paused=1 menuOpen=1 sunRadius=1.5 mapScale=0.1
check "Left zooms in with the menu open" hold_until 20 "$work/menu-z01.png" "" Left
for _ in $(seq 40); do
    shot "$work/zoomed.png"
    box=$(bounding_box "$work/zoomed.png" "$RED")
    [ -n "$box" ] && [ "$(box_centre_x "$box")" -lt 400 ] && break
    press 0.05 d
done
check "the first planet can be brought left of the panel" [ -n "$box" ]
check "nothing is outlined in yellow before the click" \
    lacks_colour "$work/zoomed.png" 800x600+0+0 "255,255,0"
cx=$(box_centre_x "$box")
cy=$(box_centre_y "$box")
picked() {
    for _ in 1 2 3; do
        click "$cx" "$cy"
        shot "$work/picked.png"
        has_colour "$work/picked.png" "$box" "255,255,0" && return 0
    done
    return 1
}
check "a click on the first planet outlines it in yellow" picked
check "the panel shows the selected planet" \
    has_colour "$work/picked.png" 200x14+440+339 "255,255,100"

until_pixel() {  # until_pixel X Y R,G,B KEY...: press the keys until the pixel has that colour
    local x=$1 y=$2 colour=$3
    shift 3
    for _ in 1 2 3; do
        press 0.15 "$@"
        for _ in $(seq 10); do
            shot "$work/now.png"
            is_pixel "$work/now.png" "$x" "$y" "$colour" && return 0
            sleep 0.2
        done
    done
    return 1
}
check "Q shows the manual panel" until_pixel 740 560 "10,10,30" q
check "the manual replaces the menu" lacks_colour "$work/now.png" 20x20+760+540 "20,20,30"
check "Escape closes the manual and the pause banner shows" \
    tap 0.15 "$work/paused-banner.png" "90x14+10+90" Escape
check "Escape again hides the pause banner" tap 0.15 "$work/running.png" "90x14+10+90" Escape
shot "$work/moving.png"
sleep 0.3
shot "$work/moved.png"
check "the planets move again" not_same "$work/moving.png" "$work/moved.png"

# R in the menu: a black hole on the first planet swallows it; R brings it back and removes
# the black hole.
check "Enter and Escape before placing a black hole" tap 0.4 "$work/paused.png" "" Return Escape
render hole paused=1 blackHole=430,300
check "E opens the menu again" tap 0.15 "$work/menu.png" "" e
check "B switches placing on again" tap 0.15 "$work/placing.png" "" b
check "a black hole on the first planet" click_until "$work/placed.png" "" 430 300
check "the black hole stays after the menu closes" tap 0.15 "$work/hole.png" "" e
check "Escape lets the black hole act" tap 0.15 "$work/running.png" "90x14+10+90" Escape
sleep 0.3
check "Escape stops it" tap 0.15 "$work/paused-banner.png" "90x14+10+90" Escape
shot "$work/swallowed.png"
check "the black hole swallows the planet: the destroyed count changes" \
    not_same_region "$work/swallowed.png" "$work/paused.png" "$INFO4"
check "E opens the menu with one black hole" tap 0.15 "$work/placed.png" "$PANEL_HOLES" e
check "R revives every body and removes the black holes" \
    tap 0.15 "$work/paused.png" "$INFO4" r
check "the panel counts no black hole after R" shows "$work/menu.png" "$PANEL_HOLES"
shot "$work/reset.png"
check "no black hole is drawn after R" lacks_colour "$work/reset.png" "$SCENE" "200,0,0"

# --- closing the window ----------------------------------------------------------------------
# Held, M pauses 150 ms in every turn, so the close request arrives during a pause.
xdotool keydown m
sleep 0.3
check "closing the window ends the program with status 0" closes
xdotool keyup m

# --- the installed program, with no window manager ------------------------------------------
if [ -n "$installed" ]; then
    kill "$wm"
    wait "$wm" 2>/dev/null || true
    wm=""
    render answers G=200 planetCount=12
    start "$installed" $'200\n12\n' installed
    check "the installed program opens its window" [ -n "$wid" ]
    if [ -n "$wid" ]; then
        check "the installed program's caption" [ "$(caption "$wid")" = quillmere ]
        check "the installed program has the keyboard focus" becomes_focused "$wid"
        check "the installed program took the answers from its standard input" \
            shows "$work/answers.png" "$INFO1"
        check "the installed program closes with status 0" closes
    else
        cat "$work/installed.stderr"
    fi
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
