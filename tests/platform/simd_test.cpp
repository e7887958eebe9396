// The instruction set's name against the one Highway's dispatch really calls: with the best set
// this CPU offers, and with each set a test chooses.
#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "tests/platform/simd_test.cpp"
#include <hwy/foreach_target.h>  // must precede highway.h
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace simd_test {
namespace HWY_NAMESPACE {

static std::int64_t compiledTarget() {
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace simd_test
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "platform/simd.h"
#include "testing/simd_targets.h"

namespace simd_test {

HWY_EXPORT(compiledTarget);

namespace {

const char* dispatchedTargetName() {
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(compiledTarget)());
}

TEST(SimdTarget, NamesTheSetThatDispatchedCallsRun) {
    // Shown, so that a run on another CPU or under an emulator tells which sets it tested.
    std::string every;
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        every += std::string(" ") + hwy::TargetName(target);
    }
    std::printf("Instruction set: %s (the kernels' tests run on:%s)\n", simdTargetName(),
                every.c_str());
    EXPECT_STREQ(simdTargetName(), dispatchedTargetName());
    // The kernels' tests rely on this: the set a test chooses is the one every kernel then runs.
    forEachSimdTarget([](const char* target) {
        EXPECT_STREQ(dispatchedTargetName(), target);
        EXPECT_STREQ(simdTargetName(), target);
    });
    EXPECT_STREQ(simdTargetName(), dispatchedTargetName());  // the best set again
}

}  // namespace
}  // namespace simd_test
#endif  // HWY_ONCE
