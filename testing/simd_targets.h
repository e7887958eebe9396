// Test support for the vector kernels: running a check once on every instruction set Highway
// compiled for and this CPU offers, and putting the dispatch back however the check ends.
#pragma once

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cstdint>
#include <vector>

// Makes dynamic dispatch choose `target` until it goes out of scope, then the best one again,
// also when a failed assertion leaves the test early.
class ScopedSimdTarget {
   public:
    explicit ScopedSimdTarget(std::int64_t target) { hwy::SetSupportedTargetsForTest(target); }
    ~ScopedSimdTarget() { hwy::SetSupportedTargetsForTest(0); }
    ScopedSimdTarget(const ScopedSimdTarget&) = delete;
    ScopedSimdTarget& operator=(const ScopedSimdTarget&) = delete;
};

// Calls check(name) once per instruction set, with that set dispatched; there is always one.
template <typename Check>
void forEachSimdTarget(Check check) {
    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    for (const std::int64_t target : targets) {
        const ScopedSimdTarget chosen(target);
        check(hwy::TargetName(target));
    }
}
