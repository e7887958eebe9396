#!/usr/bin/env bash
# The browser build's speed beside the Linux build's, in one run on this machine: quillmere-bench
# built for WebAssembly under node, and the native one limited to SSE4 (128-bit vectors, as wide
# as WebAssembly's) and at its best instruction set; one worker thread each. The three are run
# in turn, round after round, so that all see the same state of a shared machine; each figure is
# the least of its rounds' times (wall time). Prints a markdown table naming the machine.
# Usage: tools/web/bench.sh WASM-BENCH.js NATIVE-BENCH [ROUNDS]
set -euo pipefail

wasm=$1
native=$2
rounds=${3:-7}
FILTER='^(PhysicsWorstCase/fast|DrawFrame/1000000)$'
out=$(mktemp -d)
trap 'rm -rf "$out"' EXIT

for file in "$wasm" "$native"; do
    [ -f "$file" ] || { echo "no $file: build it first" >&2; exit 1; }
done

run() {  # run NAME COMMAND...: one round of the two benchmarks, as JSON in $out/NAME-ROUND.json
    local name=$1
    shift
    echo "round $round: $name" >&2
    "$@" --threads=1 --benchmark_filter="$FILTER" --benchmark_format=json \
        >"$out/$name-$round.json"
}
# Emscripten 3.1.6's loader takes node's fetch for a browser's unless it is turned off; Google
# Benchmark's note that it cannot read /proc/cpuinfo from inside WebAssembly is left out.
wasm_bench() {
    node --no-experimental-fetch "$wasm" "$@" 2> >(grep -vx 'failed to open /proc/cpuinfo' >&2)
}
for round in $(seq "$rounds"); do
    run wasm wasm_bench
    run sse4 "$native" --simd=SSE4
    run best "$native"
done

cpu=$(sed -n 's/^model name[[:space:]]*: //p' /proc/cpuinfo | head -n 1)
cores=$(nproc)
load=$(cut -d ' ' -f 1-3 /proc/loadavg)
python3 - "$out" "$rounds" "$cpu" "$cores" "$load" "$(node --version)" <<'EOF'
import json, sys

out, rounds, cpu, cores, load, node = sys.argv[1:]
rounds = int(rounds)
names = ["PhysicsWorstCase/fast", "DrawFrame/1000000"]
UNITS = {"ns": 1e-9, "us": 1e-6, "ms": 1e-3, "s": 1.0}

def least(build):
    """The least wall time of each benchmark over the rounds, in seconds, and the SIMD label."""
    times, labels = {}, {}
    for r in range(1, rounds + 1):
        with open(f"{out}/{build}-{r}.json") as f:
            report = json.load(f)
        for b in report["benchmarks"]:
            if b.get("error_occurred"):
                sys.exit(f"{build}: {b['name']}: {b.get('error_message')}")
            t = b["real_time"] * UNITS[b["time_unit"]]
            times[b["name"]] = min(times.get(b["name"], t), t)
            labels[b["name"]] = b.get("label", "")
    missing = [n for n in names if n not in times]
    if missing:
        sys.exit(f"{build}: no result for {', '.join(missing)}")
    return times, labels

wasm, wasm_label = least("wasm")
sse4, sse4_label = least("sse4")
best, best_label = least("best")

def show(seconds):
    if seconds >= 1e-3:
        return f"{seconds * 1e3:.2f} ms"
    return f"{seconds * 1e6:.0f} µs"

print(f"Machine: {cpu}, {cores} cores; load average {load} at the end; node {node}.")
print(f"One worker thread each; wall time, the least of {rounds} rounds taken in turn.")
print()
print(f"| benchmark | wasm under node ({wasm_label[names[0]]}) | native {sse4_label[names[0]]} "
      f"| native best ({best_label[names[0]]}) | wasm / native {sse4_label[names[0]]} "
      f"| wasm / native best |")
print("|---|---|---|---|---|---|")
for n in names:
    print(f"| `{n}` | {show(wasm[n])} | {show(sse4[n])} | {show(best[n])} "
          f"| {wasm[n] / sse4[n]:.2f} | {wasm[n] / best[n]:.2f} |")
EOF
