// Masked compositing. Highway compiles this file once per instruction set (foreach_target.h
// re-includes it) and HWY_DYNAMIC_DISPATCH picks the best at run time. Most of a box is either
// free of the mask or wholly under it, so a vector of pixels is skipped or copied whole, and
// blended lane by lane only where the mask's edge crosses it.
#include "platform/composite.h"

#include <algorithm>
#include <cstddef>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "platform/core/composite.cpp"
#include <hwy/foreach_target.h>  // must precede highway.h
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace quillmere {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

static void compositeRow(std::uint32_t* HWY_RESTRICT dst, const std::uint32_t* HWY_RESTRICT picture,
                         const std::uint8_t* HWY_RESTRICT mask, std::size_t count) {
    const hn::ScalableTag<std::uint32_t> d;
    const hn::Rebind<std::uint8_t, decltype(d)> d8;
    const std::size_t lanes = hn::Lanes(d);
    std::size_t k = 0;
    for (; k + lanes <= count; k += lanes) {
        const auto bytes = hn::LoadU(d8, mask + k);
        if (hn::AllTrue(d8, hn::Eq(bytes, hn::Zero(d8))))
            continue;
        const auto covered = hn::Ne(hn::PromoteTo(d, bytes), hn::Zero(d));
        const auto over = hn::LoadU(d, picture + k);
        if (hn::AllTrue(d, covered)) {
            hn::StoreU(over, d, dst + k);
        } else {
            hn::StoreU(hn::IfThenElse(covered, over, hn::LoadU(d, dst + k)), d, dst + k);
        }
    }
    for (; k < count; k++) {
        if (mask[k] != 0)
            dst[k] = picture[k];
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace quillmere
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quillmere {
HWY_EXPORT(compositeRow);
}  // namespace quillmere
// HWY_DYNAMIC_DISPATCH is given the bare name with our namespace in reach: where one target
// is compiled in (the web build) it names that target's function directly, as N_WASM::name.
using namespace quillmere;

void compositeMasked(const Canvas& canvas, const std::uint32_t* picture, const std::uint8_t* mask,
                     int left, int top, int right, int bottom) {
    left = std::max(left, 0);
    top = std::max(top, 0);
    right = std::min(right, canvas.width - 1);
    bottom = std::min(bottom, canvas.height - 1);
    if (left > right)
        return;
    const auto width = static_cast<std::size_t>(canvas.width);
    const auto count = static_cast<std::size_t>(right - left + 1);
    for (int y = top; y <= bottom; y++) {
        const std::size_t start =
            static_cast<std::size_t>(y) * width + static_cast<std::size_t>(left);
        HWY_DYNAMIC_DISPATCH(compositeRow)
        (canvas.pixels + start, picture + start, mask + start, count);
    }
}
#endif  // HWY_ONCE
