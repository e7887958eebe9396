// The floors' sums in vector code. Highway compiles this file once per instruction set
// (foreach_target.h re-includes it) and HWY_DYNAMIC_DISPATCH picks the best at run time; the
// mapping is the trail pass's own, from render/view_mapping-inl.h.
#include "bench/support/floor_kernels.h"

#include <bit>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "bench/support/floor_kernels.cpp"
#include <hwy/foreach_target.h>  // must precede highway.h
#include <hwy/highway.h>

// hn, the vector types D, V, DI and DU32, Mapper, loadPoints and the scalar mapping.
#include "render/view_mapping-inl.h"

HWY_BEFORE_NAMESPACE();
namespace quillmere {
namespace HWY_NAMESPACE {

using DU64 = hn::RebindToUnsigned<D>;

// The lanes are stored and added as unsigned scalars rather than with hn::SumOfLanes: on AVX-512
// that becomes _mm512_reduce_add_epi64, whose last step GCC's header writes as an addition of two
// `long long` values, so a sum that wraps, as ours may, would be signed overflow there.
HWY_INLINE std::uint64_t sumOfLanes(DU64 du, hn::Vec<DU64> v) {
    HWY_ALIGN std::uint64_t lanes[HWY_MAX_BYTES / sizeof(std::uint64_t)];
    hn::Store(v, du, lanes);
    std::uint64_t sum = 0;
    for (std::size_t i = 0; i < hn::Lanes(du); i++) sum += lanes[i];
    return sum;
}

static PointSums sumPixelsImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                               std::size_t count, std::size_t step, const ViewMapping& view) {
    const D d;
    const DU32 du32;
    const DU64 du64;
    const std::size_t lanes = hn::Lanes(d);
    const Mapper mapper(view);
    auto sumX = hn::Zero(du64);
    auto sumY = hn::Zero(du64);
    const std::size_t full = wholeVectorPoints(count, step);
    std::size_t k = 0;
    for (; k + lanes <= full; k += lanes) {
        V wx, wy;
        loadPoints(d, x, y, k, step, false, wx, wy);
        hn::Vec<DI> pixelX, pixelY;
        mapper.map(d, wx, wy, pixelX, pixelY);
        sumX = hn::Add(sumX, hn::PromoteTo(du64, hn::BitCast(du32, pixelX)));
        sumY = hn::Add(sumY, hn::PromoteTo(du64, hn::BitCast(du32, pixelY)));
    }
    PointSums sums{sumOfLanes(du64, sumX), sumOfLanes(du64, sumY)};
    for (; k < count; k++) {
        sums.x += static_cast<std::uint32_t>(scalarPixelX(x[k * step], view));
        sums.y += static_cast<std::uint32_t>(scalarPixelY(y[k * step], view));
    }
    return sums;
}

static PointSums sumPointBitsImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                                  std::size_t count, std::size_t step) {
    const D d;
    const DU64 du64;
    const std::size_t lanes = hn::Lanes(d);
    auto sumX = hn::Zero(du64);
    auto sumY = hn::Zero(du64);
    std::size_t k = 0;
    if (step == 1) {
        for (; k + lanes <= count; k += lanes) {
            prefetchAhead(x + k, y + k);
            sumX = hn::Add(sumX, hn::BitCast(du64, hn::LoadU(d, x + k)));
            sumY = hn::Add(sumY, hn::BitCast(du64, hn::LoadU(d, y + k)));
        }
    } else if (lanes % 2 == 0 && count > 0) {
        // Whole vectors of entries from an even one on, the odd entries masked out: reading
        // them costs nothing more, since they share the cache lines of the points.
        const auto even = hn::VecFromMask(
            du64, hn::Eq(hn::And(hn::Iota(du64, 0), hn::Set(du64, 1)), hn::Zero(du64)));
        const std::size_t entries = 2 * count - 1;
        std::size_t e = 0;
        for (; e + lanes <= entries; e += lanes) {
            prefetchAhead(x + e, y + e);
            sumX = hn::Add(sumX, hn::And(hn::BitCast(du64, hn::LoadU(d, x + e)), even));
            sumY = hn::Add(sumY, hn::And(hn::BitCast(du64, hn::LoadU(d, y + e)), even));
        }
        k = e / 2;
    }
    PointSums sums{sumOfLanes(du64, sumX), sumOfLanes(du64, sumY)};
    for (; k < count; k++) {
        sums.x += std::bit_cast<std::uint64_t>(x[k * step]);
        sums.y += std::bit_cast<std::uint64_t>(y[k * step]);
    }
    return sums;
}

}  // namespace HWY_NAMESPACE
}  // namespace quillmere
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quillmere {
HWY_EXPORT(sumPixelsImpl);
HWY_EXPORT(sumPointBitsImpl);
}  // namespace quillmere
// HWY_DYNAMIC_DISPATCH is given the bare name with our namespace in reach: where one target
// is compiled in (the web build) it names that target's function directly, as N_WASM::name.
using namespace quillmere;

PointSums sumPixels(const double* x, const double* y, std::size_t count, std::size_t step,
                    const ViewMapping& view) {
    return HWY_DYNAMIC_DISPATCH(sumPixelsImpl)(x, y, count, step, view);
}

PointSums sumPointBits(const double* x, const double* y, std::size_t count, std::size_t step) {
    return HWY_DYNAMIC_DISPATCH(sumPointBitsImpl)(x, y, count, step);
}
#endif  // HWY_ONCE
