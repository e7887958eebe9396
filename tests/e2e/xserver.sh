# The X server the window tests run their program in, sourced after checks.sh with $work set:
# `start_xserver FIRST LAST` starts Xvfb on the first free display in FIRST..LAST (a screen
# large enough for an enlarged window) and exports DISPLAY; `start_wm XWM` starts the stand-in
# window manager and waits until it is ready. On exit the program ($pid), the window manager and
# the server are stopped, and $work is removed unless a check failed.
cleanup() {
    [ -n "${pid:-}" ] && kill "$pid" 2>/dev/null || true
    [ -n "${wm:-}" ] && kill "$wm" 2>/dev/null || true
    [ -n "${xvfb:-}" ] && kill "$xvfb" 2>/dev/null || true
    if [ "$failures" -eq 0 ]; then
        rm -rf "$work"
    else
        echo "pictures of the failures (failed-*.png) and the references are kept in $work"
    fi
}
trap cleanup EXIT
trap 'exit 143' TERM
trap 'exit 130' INT

start_xserver() {  # start_xserver FIRST LAST
    local n display=""
    for n in $(seq "$1" "$2"); do
        if [ ! -e "/tmp/.X$n-lock" ] && [ ! -e "/tmp/.X11-unix/X$n" ]; then
            display=$n
            break
        fi
    done
    Xvfb ":$display" -screen 0 1280x1024x24 -nolisten tcp >"$work/xvfb.log" 2>&1 &
    xvfb=$!
    export DISPLAY=":$display"
    for _ in $(seq 100); do
        xdpyinfo >/dev/null 2>&1 && break
        sleep 0.1
    done
}

start_wm() {  # start_wm XWM
    "$1" >"$work/xwm.log" 2>&1 &
    wm=$!
    for _ in $(seq 50); do
        grep -q ready "$work/xwm.log" && break
        sleep 0.1
    done
}
