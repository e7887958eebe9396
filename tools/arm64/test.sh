#!/usr/bin/env bash
# Runs the ARM64 build's tests of what may differ between instruction sets under qemu-aarch64:
# the determinism test (the x86-64 build's golden hash), the vector kernels' tests on every
# instruction set compiled in and offered, and the check that names the set the kernels run on.
# Each runs on a Cortex-A72 (the Raspberry Pi 4's CPU: NEON) and on qemu's "max" CPU (SVE and
# SVE2, 512-bit vectors), which is also its default;
# ARM64_QEMU_CPUS names others, e.g. "max,sve-default-vector-length=32" (256-bit vectors, where
# Highway picks its SVE_256 set) or "max,sve-default-vector-length=16" (SVE2_128). qemu runs
# them some 40 times slower than a native build: the rest of the unit tests are left to the
# native builds.
# The test programs are this script's to name: `tools/arm64/test.sh --programs` prints them, and
# the Makefile's ARM64 stage builds what it prints.
# Usage: tools/arm64/test.sh [BUILD-DIR [SYSROOT]]   (default: build/arm64/cmake build/arm64/sysroot)
#        tools/arm64/test.sh --programs
set -euo pipefail

# Each test program with the tests it runs here, in the order they run.
tests=(
    'platform_tests SimdTarget.*:CompositeTest.*'
    'physics_tests DeterminismTest.DefaultSystemMatchesGoldenHash:KernelsTest.*'
    'render_tests ViewKernelsTest.*'
    'bench_tests *'
)
if [ "${1:-}" = --programs ]; then
    printf '%s\n' "${tests[@]%% *}"
    exit 0
fi

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/../.." && pwd)
build=${1:-$root/build/arm64/cmake}
sysroot=${2:-$root/build/arm64/sysroot}
read -r -a cpus <<<"${ARM64_QEMU_CPUS:-cortex-a72 max}"

passed=0
failed=0
for cpu in "${cpus[@]}"; do
    echo "--- qemu-aarch64, CPU $cpu"
    export QEMU_CPU=$cpu
    for test in "${tests[@]}"; do
        program=${test%% *}
        log=$build/arm64-test-$program.log
        start=$SECONDS
        if qemu-aarch64 -L "$sysroot" "$build/$program" \
            --gtest_filter="${test#* }" --gtest_brief=1 >"$log" 2>&1; then
            result=passed
            passed=$((passed + 1))
        else
            result=FAILED
            failed=$((failed + 1))
            cat "$log"
        fi
        echo "$program: $(grep -o '^\[==========\] [0-9]* tests\? from' "$log" | grep -o '[0-9]*' \
            || echo 0) tests $result in $((SECONDS - start)) s"
        grep '^Instruction set:' "$log" || true
    done
done
# One line for each program on each CPU.
echo "arm64: $passed passed, $failed failed"
[ "$failed" -eq 0 ]
