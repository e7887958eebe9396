#!/usr/bin/env bash
# Turns a second, side by side in one run: the Linux program under Xvfb with SDL's default
# renderer and with its software one, and the page in Chromium, Firefox and WebKit, in the
# default world (G 100, 7 planets) and a heavy one (G 100, 50 planets), for each build given.
# Every measurement is taken in turn, round after round, so that all see the same state of a
# shared machine; each figure is the median of its rounds. Prints a markdown table naming the
# machine.
#
# How the turns are counted, without changing the program: on Linux a uprobe on the program's
# runTurn, counted by `perf stat` (root, or perf_event_paranoid -1); in the page, the program's
# turn-ending 5 ms sleeps, each a setTimeout(…, 5) in the page, counted by wrapping the page's
# setTimeout (tools/web/turns.js).
#
# Usage: tools/web/turns.sh NAME=LINUX-PROGRAM,WEB-FOLDER ...
#   e.g. tools/web/turns.sh before=/tmp/old/quillmere,/tmp/old/web now=build/release/quillmere,build/web
# SECONDS_EACH (default 8) and ROUNDS (default 3) set how long and how often each is measured;
# TARGETS (default "sdl software chromium firefox webkit") which are measured.
set -euo pipefail

here=$(cd "$(dirname "$0")" && pwd)
root=$(cd "$here/../.." && pwd)
seconds=${SECONDS_EACH:-8}
rounds=${ROUNDS:-3}
targets=${TARGETS:-sdl software chromium firefox webkit}
[ $# -gt 0 ] || { sed -n '2,/^set -e/{/^set -e/d;s/^# \{0,1\}//p}' "$0"; exit 2; }

work=$root/build/turns
mkdir -p "$work"
results=$work/results.txt
: >"$results"

for tool in perf Xvfb node npm; do
    command -v "$tool" >/dev/null || { echo "$tool is not installed" >&2; exit 1; }
done
# puppeteer-core for Chromium and Firefox, from the browser tests' lockfile, in the work folder.
if ! cmp -s "$root/tests/web/package-lock.json" "$work/package-lock.json" || [ ! -d "$work/node_modules" ]; then
    cp "$root/tests/web/package.json" "$root/tests/web/package-lock.json" "$work/"
    (cd "$work" && npm ci --ignore-scripts --no-audit --no-fund --loglevel=error \
        --cache "$work/npm-cache" --logs-dir "$work/npm-logs")
fi

# One X server for the desktop program and WebKit's MiniBrowser.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x800x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
probes=()
cleanup() {
    kill "$xvfb" 2>/dev/null || true
    for probe in "${probes[@]}"; do perf probe -q -d "$probe" 2>/dev/null || true; done
}
trap cleanup EXIT
sleep 1

declare -A program web probe
names=()
for build in "$@"; do
    name=${build%%=*}
    paths=${build#*=}
    program[$name]=$(realpath "${paths%%,*}")
    web[$name]=$(realpath "${paths#*,}")
    names+=("$name")
    # A uprobe on the program's turn, named after the build.
    event=turns_$name
    perf probe -q -x "${program[$name]}" -a "$event=runTurn" >/dev/null
    group=$(perf probe -l 2>/dev/null | sed -n "s/^ *\([a-z_0-9]*\):$event .*/\1/p" | head -n 1)
    probe[$name]=$group:$event
    probes+=("${probe[$name]}")
done

# desktop NAME RENDERER ANSWER-PLANETS: the program under Xvfb, its turns a second.
desktop() {
    local name=$1 renderer=$2 planets=$3 driver=()
    [ "$renderer" = software ] && driver=(SDL_RENDER_DRIVER=software)
    # The answers, then standard input held open so the program never reads its end.
    (printf '100\n%s\n' "$planets"; sleep $((seconds + 30))) |
        env DISPLAY="$display" "${driver[@]}" "${program[$name]}" >/dev/null 2>&1 &
    local pid=$!  # env runs the program in its own place
    sleep 3
    local count
    count=$(perf stat -x, -e "${probe[$name]}" -p "$pid" -- sleep "$seconds" 2>&1 >/dev/null |
        awk -F, '/turns_/ {print $1}')
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
    awk -v c="$count" -v s="$seconds" 'BEGIN {printf "%.1f\n", c / s}'
}

page() {  # page NAME BROWSER PLANETS
    DISPLAY=$display NODE_PATH=$work/node_modules \
        node "$here/turns.js" "${web[$1]}" "$2" "?G=100&planets=$3" "$seconds" || echo 0
}

for round in $(seq "$rounds"); do
    for planets in 7 50; do
        for name in "${names[@]}"; do
            for target in $targets; do
                case $target in
                    sdl | software) rate=$(desktop "$name" "$target" "$planets") ;;
                    *) rate=$(page "$name" "$target" "$planets") ;;
                esac
                echo "round $round: $name $target $planets planets: $rate turns/s" >&2
                echo "$name $target $planets $rate" >>"$results"
            done
        done
    done
done

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
python3 - "$results" "$cpu" "$(nproc)" "$(cut -d ' ' -f 1-3 /proc/loadavg)" "$seconds" "$rounds" \
    "$targets" "${names[@]}" <<'EOF'
import statistics, sys
results, cpu, cores, load, seconds, rounds, targets, *names = sys.argv[1:]
targets = targets.split()
rates = {}
for line in open(results):
    name, target, planets, rate = line.split()
    rates.setdefault((name, target, planets), []).append(float(rate))
LABELS = {"sdl": "Linux, SDL's default renderer", "software": "Linux, SDL's software renderer",
          "chromium": "Chromium", "firefox": "Firefox", "webkit": "WebKit (MiniBrowser)"}
print(f"Machine: {cpu}, {cores} cores; load average {load} at the end.")
print(f"Turns a second, median of {rounds} rounds of {seconds} s each, taken in turn.")
print()
heads = [f"{n}, {w}" for w in ("default world", "heavy world") for n in names]
print("| | " + " | ".join(heads) + " |")
print("|---" * (len(heads) + 1) + "|")
base = {}
for target in targets:
    cells = []
    for planets in ("7", "50"):
        for name in names:
            r = statistics.median(rates.get((name, target, planets), [0]))
            if target == targets[0]:
                base[(name, planets)] = r
            b = base.get((name, planets)) or 0
            cells.append(f"{r:.0f}" + (f" ({r / b:.2f}×)" if b and target != targets[0] else ""))
    print(f"| {LABELS.get(target, target)} | " + " | ".join(cells) + " |")
EOF
