#!/usr/bin/env bash
# End-to-end test of the real program in a real X server without a screen: answers on its
# standard input, keys and clicks through xdotool, checks on screenshots of its window.
# Usage: window_test.sh QUILLMERE XCLOSE [SCREENSHOT-TOOL]
set -euo pipefail

bin=$1
xclose=$2
work=$(mktemp -d)
failures=0
passes=0

cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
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
same_outside() {  # same_outside A B RECT: the two images differ only inside RECT (x0,y0 x1,y1)
    convert "$1" -fill black -draw "rectangle $3" "$work/a.png"
    convert "$2" -fill black -draw "rectangle $3" "$work/b.png"
    [ "$(compare -metric AE "$work/a.png" "$work/b.png" null: 2>&1)" = "0" ]
}

bounding_box() {  # bounding_box FILE R,G,B -> WxH+X+Y of the pixels of that colour, or nothing
    convert "$1" -fill black +opaque "rgb($2)" -fill white -opaque "rgb($2)" -format "%@" info: 2>/dev/null |
        grep -v '^0x0' || true
}
box_centre_x() { local b=$1 w=${1%%x*}; b=${b#*+}; echo $(( ${b%%+*} + w / 2 )); }
box_centre_y() { local b=$1 h=${1#*x}; h=${h%%+*}; echo $(( ${b##*+} + h / 2 )); }
not_same() { [ "$(compare -metric AE "$1" "$2" null: 2>&1)" != "0" ]; }

# --- start-up ------------------------------------------------------------------------------
printf '100 7\n' >"$work/answers"
"$bin" <"$work/answers" >"$work/stdout" 2>"$work/stderr" &
pid=$!
wid=$(timeout 30 xdotool search --sync --onlyvisible --name '^Quillmere$' | head -n 1)
check "the window opens" [ -n "$wid" ]
xdotool windowfocus --sync "$wid" 2>/dev/null || xdotool windowfocus "$wid"
sleep 0.5
check "the questions were asked" grep -q '请输入引力常数 G : 请输入行星数量 (1-50): ' "$work/stdout"

shot "$work/first.png"
check "the window's client area is 800 x 600" \
    [ "$(identify -format '%wx%h' "$work/first.png")" = "800x600" ]
check "the Sun's colour at (400, 300)" is_pixel "$work/first.png" 400 300 "255,255,85"
check "white text in the first status line" has_colour "$work/first.png" 300x14+10+10 "255,255,255"
check "the first planet circles the Sun" has_colour "$work/first.png" 80x80+360+260 "200,50,50"

# Enter and Escape together: the system restarts and is paused before it moves.
press 0.4 Return Escape
shot "$work/restarted.png"
check "the first planet's disc at its catalogue position" is_pixel "$work/restarted.png" 430 300 "200,50,50"
check "the pause banner at (10, 90)" has_colour "$work/restarted.png" 100x14+10+90 "255,200,100"
if [ -n "${3:-}" ]; then
    "$3" "$work/initial.png"
    check "the restarted screen is the initial system plus the pause banner" \
        same_outside "$work/restarted.png" "$work/initial.png" "0,88 200,106"
fi

# --- the modes, from outside as a person uses them -----------------------------------------
# (The system stands paused at its initial state here.)
press 0.1 e
shot "$work/menu.png"
check "E opens the menu panel" is_pixel "$work/menu.png" 700 550 "20,20,30"
check "the menu's pause banner at (10, 110)" has_colour "$work/menu.png" 100x14+10+110 "255,200,100"
check "no yellow outline before a planet is picked" lacks_colour "$work/menu.png" 20x20+420+290 "255,255,0"

# Zoomed fully in, the planet is large enough for its outline to show; pan it left of the panel.
press 1.0 Left
for _ in $(seq 40); do
    shot "$work/zoomed.png"
    box=$(bounding_box "$work/zoomed.png" "200,50,50")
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
shot "$work/paused.png"
check "Escape closes the manual and the pause banner shows at (10, 90)" \
    has_colour "$work/paused.png" 100x14+10+90 "255,200,100"
press 0.1 Escape
shot "$work/running.png"
check "Escape again hides the pause banner" lacks_colour "$work/running.png" 100x14+10+90 "255,200,100"
check "the planets move again" not_same "$work/running.png" "$work/paused.png"

press 0.1 m
shot "$work/running.png"
check "M brings the view back to the Sun" is_pixel "$work/running.png" 400 300 "255,255,85"
check "no asteroid before F" lacks_colour "$work/running.png" 400x400+200+100 "150,150,150"
convert "$work/running.png" -crop 260x14+10+10 +repage "$work/status-before.png"
press 0.1 f
shot "$work/asteroid.png"
convert "$work/asteroid.png" -crop 260x14+10+10 +repage "$work/status-after.png"
check "F launches an asteroid: a grey dot appears" has_colour "$work/asteroid.png" 400x400+200+100 "150,150,150"
check "F launches an asteroid: the body count changes" not_same "$work/status-before.png" "$work/status-after.png"

press 0.4 Return Escape
sleep 0.5
shot "$work/restarted-again.png"
check "Enter restores the initial screen" same_outside "$work/restarted-again.png" "$work/restarted.png" "0,0 0,0"

# --- closing the window ----------------------------------------------------------------------
# Held, M pauses 150 ms in every turn, so the close request arrives during a pause.
xdotool keydown m
sleep 0.3
"$xclose" "$wid"
status=0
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
xdotool keyup m
echo "exit status: $status"
check "closing the window ends the program with status 0" [ "$status" -eq 0 ]

echo "$passes passed, $failures failed"
[ "$failures" -eq 0 ]
