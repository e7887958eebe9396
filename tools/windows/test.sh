#!/usr/bin/env bash
# The Windows build's tests under Wine (make test-windows). First the unit tests, beside one
# wineserver and Wine's system processes kept running for all of them, so that no test waits for
# them to start, none starts while an idle server is exiting, and no test's output stays open in
# a system process that its Wine started (ctest would wait for that until the prefix is idle).
# Then, with that server gone, the tests of the window and the installer, which need the prefix
# idle so that their program is the one to give Wine's desktop its display.
# Usage: tools/windows/test.sh PRESET JOBS
set -euo pipefail
cd "$(dirname "$0")/../.."
preset=$1
jobs=$2
source tools/windows/wine-prefix.sh
quillmere_wine_prefix build/windows/wine
stop() { wineserver -k 2>/dev/null || true; }
wineserver -w
trap stop EXIT
wineserver -p
wine wineboot </dev/null >/dev/null 2>&1
ctest --preset "$preset" -j "$jobs" -L unit
stop
wineserver -w
trap - EXIT
ctest --preset "$preset" -j "$jobs" -L windows
