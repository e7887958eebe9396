#!/usr/bin/env bash
# End-to-end test of the real program in a real X server without a screen: answers on its
# standard input, keys and clicks through xdotool, checks on screenshots of its window compared
# with headless renderings of the state the keys must have produced.
#
# The program first runs under a stand-in window manager (xwm) that, like a desktop's, activates
# a window only when asked; then the installed copy runs with no window manager at all.
# Usage: window_test.sh QUILLMERE XCLOSE SCREENSHOT-TOOL XWM [INSTALLED-QUILLMERE]
set -euo pipefail

bin=$1
xclose=$2
screenshot=$3
xwm=$4
installed=${5:-}
work=$(mktemp -d)
failures=0
passes=0

cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT

check() {  # check NAME COMMAND...
    local name=$1
    shift
    if "$@"; then
        echo "PASS: $name"
        passes=$((passes + 1))
    else
        echo "FAIL: $name"
        failures=$((failures + 1))
    fi
}

# A display number nobody uses.
for n in $(seq 91 140); do
    if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
        display=$n
        break
    fi
done
Xvfb ":$display" -screen 0 1024x768x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
xvfb=$!
export DISPLAY=":$display"
for _ in $(seq 100); do
    xdpyinfo >/dev/null 2>&1 && break
    sleep 0.1
done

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
press() {  # press HOLD-SECONDS KEY...: hold keys down together, as a person does
    local hold=$1
    shift
    xdotool keydown "$@"
    sleep "$hold"
    xdotool keyup "$@"
    sleep 0.4
}
click() {  # click X Y: a left click at client coordinates
    xdotool mousemove --window "$wid" "$1" "$2"
    sleep 0.1
    xdotool mousedown 1
    sleep 0.1
    xdotool mouseup 1
    sleep 0.4
}
same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" = "0" ]; }
not_same() { ! same "$1" "$2"; }
same_outside() {  # same_outside A B RECT: the two images differ only inside RECT (x0,y0 x1,y1)
    convert "$1" -fill black -draw "rectangle $3" "$work/a.png"
    convert "$2" -fill black -draw "rectangle $3" "$work/b.png"
    same "$work/a.png" "$work/b.png"
}
same_region() {  # same_region A B WxH+X+Y
    convert "$1" -crop "$3" +repage "$work/ra.png"
    convert "$2" -crop "$3" +repage "$work/rb.png"
    same "$work/ra.png" "$work/rb.png"
}
not_same_region() { ! same_region "$@"; }
# The window shows REFERENCE within a few seconds (a turn may be sleeping after a key).
shows() {  # shows REFERENCE [REGION]
    local deadline=$((SECONDS + 5))
    while :; do
        shot "$work/now.png"
        if [ -n "${2:-}" ]; then
            same_region "$work/now.png" "$1" "$2" && return 0
        else
            same "$work/now.png" "$1" && return 0
        fi
        [ "$SECONDS" -ge "$deadline" ] && return 1
        sleep 0.2
    done
}
# Holds the keys until the window shows REFERENCE (in REGION, or whole), at most TIMEOUT seconds.
hold_until() {  # hold_until TIMEOUT REFERENCE REGION KEY...   (REGION "" for the whole window)
    local deadline=$((SECONDS + $1)) reference=$2 region=$3 found=1
    shift 3
    xdotool keydown "$@"
    while [ "$SECONDS" -lt "$deadline" ]; do
        sleep 0.2
        shot "$work/now.png"
        if [ -n "$region" ]; then
            same_region "$work/now.png" "$reference" "$region" && found=0 && break
        else
            same "$work/now.png" "$reference" && found=0 && break
        fi
    done
    xdotool keyup "$@"
    sleep 0.4
    return $found
}

bounding_box() {  # bounding_box FILE R,G,B -> WxH+X+Y of the pixels of that colour, or nothing
    convert "$1" -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" -format "%@" info: 2>/dev/null |
        grep -v '^0x0' || true
}
box_centre_x() { local b=$1 w=${1%%x*}; b=${b#*+}; echo $(( ${b%%+*} + w / 2 )); }
box_centre_y() { local b=$1 h=${1#*x}; h=${h%%+*}; echo $(( ${b##*+} + h / 2 )); }

SUN="255,255,85"
SCENE="680x600+0+0"           # the surface left of the minimap
INFO1="400x14+10+10"          # the first status line: G, time speed, bodies
INFO4="100x14+10+70"          # the fourth: destroyed bodies
PANEL_SUN="300x14+440+375"    # the menu's Sun radius line (no planet selected)
PANEL_HOLES="300x14+440+401"  # the menu's black-hole count line (no planet selected)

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

# --- the window as the window manager sees it -----------------------------------------------
"$xwm" >"$work/xwm.log" 2>&1 &
wm=$!
for _ in $(seq 50); do
    grep -q ready "$work/xwm.log" && break
    sleep 0.1
done

printf '100 7\n' >"$work/answers"
"$bin" <"$work/answers" >"$work/stdout" 2>"$work/stderr" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^quillmere$' | head -n 1)
check "the window opens" [ -n "$wid" ]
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
check "the questions were asked" grep -q '请输入引力常数 G : 请输入行星数量 (1-50): ' "$work/stdout"

shot "$work/first.png"
check "the window's client area is 800 x 600" \
    [ "$(identify -format '%wx%h' "$work/first.png")" = "800x600" ]
check "the Sun's colour at (400, 300)" is_pixel "$work/first.png" 400 300 "$SUN"
check "white text in the first status line" has_colour "$work/first.png" 300x14+10+10 "255,255,255"
check "the first planet circles the Sun" has_colour "$work/first.png" 80x80+360+260 "200,50,50"

# A larger window shows the surface unscaled at its top-left and black around it.
xdotool windowsize --sync "$wid" 1000 700 || true
sleep 0.5
shot "$work/large.png"
check "an enlarged window is 1000 x 700" [ "$(identify -format '%wx%h' "$work/large.png")" = "1000x700" ]
check "the surface stays unscaled at the top-left" is_pixel "$work/large.png" 400 300 "$SUN"
check "the window beyond the surface is black" \
    lacks_colour "$work/large.png" 200x700+800+0 "255,255,255"
xdotool windowsize --sync "$wid" 800 600 || true
sleep 0.5

# Enter and Escape together: the system restarts and is paused before it moves.
render paused paused=1
press 0.4 Return Escape
check "Enter and Escape: the initial system, paused" shows "$work/paused.png"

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
press 0.3 Shift_R Left
check "right Shift with Left sets the time speed to 1x" shows "$work/t1-z01.png"
check "Down lowers the time speed to 0.01x" hold_until 40 "$work/t001-z01.png" "" Down
check "Right zooms out to 100" hold_until 20 "$work/t001-z100.png" "" Right
press 0.3 Shift_L Right
check "left Shift with Right only zooms" shows "$work/t001-z100.png"
press 0.3 Shift_R Right
check "right Shift with Right sets the time speed to 10000x" shows "$work/t10000-z100.png"

# The keypad's arrows are arrows while Num Lock is off, digits while it is on.
xdotool key Num_Lock
sleep 0.2
press 0.3 KP_Left
check "keypad 4 with Num Lock on does not zoom" shows "$work/t10000-z100.png"
xdotool key Num_Lock
sleep 0.2
check "keypad Left with Num Lock off zooms in" hold_until 20 "$work/t10000-z01.png" "" KP_Left
check "keypad Right with Num Lock off zooms out" hold_until 20 "$work/t10000-z100.png" "" KP_Right

press 0.1 m
check "M brings the view back to the Sun" shows "$work/t10000.png"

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
    press 0.1 "$1"
    shot "$work/pan.png"
    local offset dx dy
    offset=$(sun_offset "$work/pan.png") || return 1
    read -r dx dy <<<"$offset"
    if [ "$2" = x ]; then
        [ "$dy" -eq "$pan_y" ] && [ $(( (dx - pan_x) * $3 )) -gt 0 ] || return 1
    else
        [ "$dx" -eq "$pan_x" ] && [ $(( (dy - pan_y) * $3 )) -gt 0 ] || return 1
    fi
    [ $((dx % 8)) -eq 0 ] && [ $((dy % 8)) -eq 0 ] || return 1
    pan_x=$dx
    pan_y=$dy
    render pan-ref paused=1 timeScale=10000 viewOffsetX="$dx" viewOffsetY="$dy"
    same "$work/pan.png" "$work/pan-ref.png"
}
check "W moves the scene down" pans w y 1
check "A moves the scene right" pans a x 1
check "S moves the scene up" pans s y -1
check "D moves the scene left" pans d x -1
press 0.1 m

render asteroid paused=1 timeScale=10000 asteroids=1
press 0.1 f
shot "$work/asteroid.png"
check "F launches an asteroid: a grey body appears" has_colour "$work/asteroid.png" "$SCENE" "150,150,150"
check "F launches an asteroid: the status line counts eight bodies" \
    shows "$work/asteroid.png" "$INFO1"
press 0.4 Return Escape
check "Enter brings back the initial system, time speed and view" shows "$work/paused.png"

# --- Space: trails go, bodies stay -------------------------------------------------------------
RED="200,50,50"  # the first planet and its trail
press 0.1 Escape
sleep 0.8
press 0.1 Escape
shot "$work/trails.png"
check "the first planet leaves a trail while running" \
    [ "$(count_colour "$work/trails.png" "$SCENE" "$RED")" -gt "$(count_colour "$work/paused.png" "$SCENE" "$RED")" ]
press 0.1 space
shot "$work/cleared.png"
check "Space clears the trails: only the planet's disc is left" \
    [ "$(count_colour "$work/cleared.png" "$SCENE" "$RED")" -eq "$(count_colour "$work/paused.png" "$SCENE" "$RED")" ]
check "Space leaves the bodies where they are" has_colour "$work/cleared.png" "$SCENE" "$RED"

# --- the menu and its keys -------------------------------------------------------------------
press 0.4 Return Escape
render menu paused=1 menuOpen=1
render placing paused=1 menuOpen=1 placingBlackHole=1
render placed paused=1 menuOpen=1 placingBlackHole=1 blackHole=430,300
render sun30 paused=1 menuOpen=1 sunRadius=30
render sun1.5 paused=1 menuOpen=1 sunRadius=1.5
press 0.1 e
check "E opens the menu over the paused system" shows "$work/menu.png"
press 0.1 b
check "B switches the click to placing black holes" shows "$work/placing.png"
click 430 300
check "a click places a black hole and the panel counts it" shows "$work/placed.png"
press 0.1 n
check "N clears the black holes" shows "$work/placing.png"
press 0.1 b
check "B switches placing off again" shows "$work/menu.png"
check "S grows the Sun to its largest, 30" hold_until 15 "$work/sun30.png" "$PANEL_SUN" s
press 0.1 m
check "the grown Sun is drawn at radius 30" shows "$work/sun30.png"
check "X shrinks the Sun to its smallest, 1.5" hold_until 15 "$work/sun1.5.png" "" x

# Picking: zoomed fully in, the planet is large enough for its outline to show; pan it left
# of the panel.
press 1.0 Left
for _ in $(seq 40); do
    shot "$work/zoomed.png"
    box=$(bounding_box "$work/zoomed.png" "$RED")
    [ -n "$box" ] && [ "$(box_centre_x "$box")" -lt 400 ] && break
    press 0.05 d
done
check "the first planet can be brought left of the panel" [ -n "$box" ]
cx=$(box_centre_x "$box")
cy=$(box_centre_y "$box")
click "$cx" "$cy"
shot "$work/picked.png"
check "a click on the first planet outlines it in yellow" \
    has_colour "$work/picked.png" "$box" "255,255,0"
check "nothing else is outlined in yellow" lacks_colour "$work/zoomed.png" 800x600+0+0 "255,255,0"
check "the panel shows the selected planet" \
    has_colour "$work/picked.png" 200x14+440+339 "255,255,100"

press 0.1 q
shot "$work/manual.png"
check "Q shows the manual panel" is_pixel "$work/manual.png" 740 560 "10,10,30"
check "the manual replaces the menu" lacks_colour "$work/manual.png" 20x20+760+540 "20,20,30"

press 0.1 Escape
shot "$work/paused-again.png"
check "Escape closes the manual and the pause banner shows at (10, 90)" \
    has_colour "$work/paused-again.png" 100x14+10+90 "255,200,100"
press 0.1 Escape
shot "$work/running.png"
check "Escape again hides the pause banner" lacks_colour "$work/running.png" 100x14+10+90 "255,200,100"
check "the planets move again" not_same "$work/running.png" "$work/paused-again.png"

# R in the menu: a black hole on the first planet swallows it; R brings it back and removes
# the black hole.
press 0.4 Return Escape
render hole paused=1 blackHole=430,300
press 0.1 e
press 0.1 b
click 430 300
press 0.1 b
press 0.1 e
check "the black hole stays after the menu closes" shows "$work/hole.png"
press 0.1 Escape
sleep 0.3
press 0.1 Escape
shot "$work/swallowed.png"
check "the black hole swallows the planet: the destroyed count changes" \
    not_same_region "$work/swallowed.png" "$work/paused.png" "$INFO4"
press 0.1 e
press 0.1 r
check "R revives every body" shows "$work/paused.png" "$INFO4"
check "R removes the black holes" shows "$work/menu.png" "$PANEL_HOLES"
shot "$work/reset.png"
check "no black hole is drawn after R" lacks_colour "$work/reset.png" "$SCENE" "200,0,0"

# --- closing the window ----------------------------------------------------------------------
# Held, M pauses 150 ms in every turn, so the close request arrives during a pause.
closes() {  # closes: the close request ends the program with status 0
    local status=0
    "$xclose" "$wid"
    for _ in $(seq 100); do
        kill -0 "$pid" 2>/dev/null || break
        sleep 0.1
    done
    if kill -0 "$pid" 2>/dev/null; then
        status=999
    else
        wait "$pid" || status=$?
    fi
    pid=""
    echo "exit status: $status"
    [ "$status" -eq 0 ]
}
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
    printf '200\n12\n' | "$installed" >"$work/stdout" 2>"$work/stderr" &
    pid=$!
    wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^quillmere$' | head -n 1)
    check "the installed program opens its window" [ -n "$wid" ]
    check "the installed program's caption" [ "$(caption "$wid")" = quillmere ]
    check "the installed program has the keyboard focus" becomes_focused "$wid"
    check "the installed program took the answers from its standard input" \
        shows "$work/answers.png" "$INFO1"
    check "the installed program closes with status 0" closes
fi

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
