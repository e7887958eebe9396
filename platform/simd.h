// The instruction set the vector kernels run on (physics/kernels.cpp, render/view_kernels.cpp,
// platform/core/composite.cpp): all are compiled for the same Highway targets and dispatched
// through Highway's one choice, so one name describes them all.
#pragma once

#include <hwy/targets.h>

#include <cstdint>

// Name of the instruction set HWY_DYNAMIC_DISPATCH calls on this CPU, e.g. "AVX3" (AVX-512): the
// best one compiled in that the CPU offers, or that a test allows
// (hwy::SetSupportedTargetsForTest).
inline const char* simdTargetName() {
    const std::int64_t supported = hwy::SupportedTargets();
    // Highway (1.0.3) sets the dispatch inside SupportedTargets to the sets it found before it
    // adds those that depend on the vector length (SVE_256, SVE2_128), and leaves the final
    // ones to its caller, as HWY_DYNAMIC_DISPATCH does. Called before any dispatch, this would
    // otherwise leave the kernels on the next set below the one it names.
    hwy::GetChosenTarget().Update(supported);
    const std::int64_t targets = supported & HWY_TARGETS;
    return hwy::TargetName(targets & -targets);  // Highway gives the better targets the lower bits
}
