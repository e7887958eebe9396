# Keys for the window tests, sourced by them; each defines `shows_within SECONDS PICTURE REGION`
# for its window. `key_focus` holds xdotool commands run before every key goes down (under Wine
# the key state is the focused window's: `key_focus=(windowfocus --sync "$wid")`); empty by
# default.
key_focus=()

press() {  # press HOLD-SECONDS KEY...: hold keys down together, as a person does
    local hold=$1
    shift
    # One xdotool for both, so a busy machine cannot stretch the hold by starting a second.
    xdotool "${key_focus[@]}" keydown "$@" sleep "$hold" keyup "$@"
    sleep 0.3
}
# The program polls keys, so a press shorter than a turn can pass unseen when the machine is
# busy; a short press whose effect does not show is repeated, at most three times. A key that
# acts twice shows something else and fails.
tap() {  # tap HOLD PICTURE REGION KEY...: press the keys until the window shows PICTURE
    local hold=$1 picture=$2 region=$3
    shift 3
    for _ in 1 2 3; do
        press "$hold" "$@"
        shows_within 3 "$picture" "$region" && return 0
    done
    return 1
}
# Holds the keys until the window shows PICTURE (in REGION, or whole), at most SECONDS.
hold_until() {  # hold_until SECONDS PICTURE REGION KEY...
    local seconds=$1 picture=$2 region=$3 found=0
    shift 3
    xdotool "${key_focus[@]}" keydown "$@"
    shows_within "$seconds" "$picture" "$region" || found=1
    xdotool keyup "$@"
    sleep 0.3
    return $found
}
