// The view mapping of a vector of points, for every file of vector code that maps trail points
// (render/view_kernels.cpp, the floors of the benchmarks): included once per instruction set
// after hwy/highway.h, by a file that Highway's foreach_target.h compiles for each.
//
// Exactness: worldToScreen computes (x - 400) / mapScale + 400 + viewOffsetX from left to right,
// each operation correctly rounded; the vector code does the same operations in the same order
// (no fused multiply-add: -ffp-contract=off, and MulAdd is never called). The truncation gives
// what toPixel gives for NaN and values beyond the 32-bit range: on x86 the conversion itself
// returns INT32_MIN for them and only the values at or above INT32_MAX are clamped first;
// elsewhere they are all settled by comparison before the conversion sees them.

#include <cstddef>
#include <cstdint>

#include "platform/raster.h"
#include "render/view.h"
#include "render/view_kernels.h"

// Once per instruction set: the guard toggles with HWY_TARGET_TOGGLE, which foreach_target.h
// flips before every pass.
#if defined(QUILLMERE_RENDER_VIEW_MAPPING_INL_H_) == defined(HWY_TARGET_TOGGLE)
#ifdef QUILLMERE_RENDER_VIEW_MAPPING_INL_H_
#undef QUILLMERE_RENDER_VIEW_MAPPING_INL_H_
#else
#define QUILLMERE_RENDER_VIEW_MAPPING_INL_H_
#endif

#include <hwy/cache_control.h>
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace quillmere {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using DI = hn::Rebind<std::int32_t, D>;
using DU32 = hn::Rebind<std::uint32_t, D>;

HWY_INLINE V screenCoordinate(V world, V center, V mapScale, V offset) {
    return hn::Add(hn::Add(hn::Div(hn::Sub(world, center), mapScale), center), offset);
}

// toPixel: NaN to INT32_MIN, saturation at both ends of the 32-bit range, else truncation.
HWY_INLINE hn::Vec<DI> pixelOf(D d, V v) {
    const V highest = hn::Set(d, 2147483647.0);
#if HWY_TARGET <= HWY_AVX3 || HWY_TARGET == HWY_AVX2 || HWY_TARGET == HWY_SSE4 || \
    HWY_TARGET == HWY_SSSE3
    // x86 converts NaN and every value beyond the range to INT32_MIN, which is toPixel's answer
    // for all of them but the values at or above INT32_MAX. The minimum keeps a NaN (its second
    // operand is returned when either is NaN), so one instruction settles the rest.
#if HWY_TARGET <= HWY_AVX3
    return hn::Vec<DI>{_mm512_cvttpd_epi32(_mm512_min_pd(highest.raw, v.raw))};
#elif HWY_TARGET == HWY_AVX2
    return hn::Vec<DI>{_mm256_cvttpd_epi32(_mm256_min_pd(highest.raw, v.raw))};
#else
    return hn::Vec<DI>{_mm_cvttpd_epi32(_mm_min_pd(highest.raw, v.raw))};
#endif
#else
    const V lowest = hn::Set(d, -2147483648.0);
    v = hn::IfThenElse(hn::IsNaN(v), lowest, v);
    v = hn::Min(hn::Max(v, lowest), highest);
    return hn::DemoteTo(DI(), v);
#endif
}

// The view's constants. They are kept as scalars, not vectors: an SVE vector has no size known
// when compiling and cannot be a member. map is inlined into the loops, where the compiler sets
// the vectors once, before the loop.
struct Mapper {
    double offsetX, offsetY, scale;

    explicit Mapper(const ViewMapping& view)
        : offsetX(view.offsetX), offsetY(view.offsetY), scale(view.mapScale) {}

    HWY_INLINE void map(D d, V wx, V wy, hn::Vec<DI>& pixelX, hn::Vec<DI>& pixelY) const {
        const V mapScale = hn::Set(d, scale);
        pixelX = pixelOf(
            d, screenCoordinate(wx, hn::Set(d, SCREEN_CENTER_X), mapScale, hn::Set(d, offsetX)));
        pixelY = pixelOf(
            d, screenCoordinate(wy, hn::Set(d, SCREEN_CENTER_Y), mapScale, hn::Set(d, offsetY)));
    }
};

// Trails are read once per rebuild, far too much for any cache: the loads ask for the memory
// this far ahead, so that it keeps arriving while the drawing between two runs of mapping
// leaves the loads idle (the hardware's own prefetching looks only a little way ahead).
constexpr std::size_t PREFETCH_DISTANCE = 1024;  // doubles: 8 KiB ahead in each array

HWY_INLINE void prefetchAhead(const double* x, const double* y) {
    hwy::Prefetch(x + PREFETCH_DISTANCE);
    hwy::Prefetch(y + PREFETCH_DISTANCE);
}

// Loads the `lanes` points from point k on; for step 2 their x are the even entries of
// x[2k] .. x[2k + 2 lanes - 1] (`odd` false) or the odd entries of the same span starting one
// entry earlier (`odd` true), which ends on the point itself rather than one beyond.
HWY_INLINE void loadPoints(D d, const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                           std::size_t k, std::size_t step, bool odd, V& wx, V& wy) {
    prefetchAhead(x + k * step, y + k * step);
    if (step == 1) {
        wx = hn::LoadU(d, x + k);
        wy = hn::LoadU(d, y + k);
        return;
    }
    V evenX, evenY, oddX, oddY;
    const std::size_t at = 2 * k - (odd ? 1 : 0);
    hn::LoadInterleaved2(d, x + at, evenX, oddX);
    hn::LoadInterleaved2(d, y + at, evenY, oddY);
    wx = odd ? oddX : evenX;
    wy = odd ? oddY : evenY;
}

// With step 2 the span of a vector reaches one entry beyond its last point, so a vector may
// start only where that entry is still one of the points' neighbours: the points below this
// many can be loaded whole vectors at a time.
HWY_INLINE std::size_t wholeVectorPoints(std::size_t count, std::size_t step) {
    return step == 1 ? count : (count > 0 ? count - 1 : 0);
}

static inline std::int32_t scalarPixelX(double wx, const ViewMapping& view) {
    return toPixel((wx - SCREEN_CENTER_X) / view.mapScale + SCREEN_CENTER_X + view.offsetX);
}

static inline std::int32_t scalarPixelY(double wy, const ViewMapping& view) {
    return toPixel((wy - SCREEN_CENTER_Y) / view.mapScale + SCREEN_CENTER_Y + view.offsetY);
}

// Maps a run a vector at a time and hands each vector's pixels, for the points from k on, to
// `use`; returns the first point left to the scalar mapping. With step 2 the last points are
// taken again as one vector ending on the last point: the points it shares with the vector
// before are mapped to the same pixels once more.
template <class Use>
HWY_INLINE std::size_t mapVectors(D d, const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                                  std::size_t count, std::size_t step, const Mapper& mapper,
                                  Use& use) {
    const std::size_t lanes = hn::Lanes(d);
    const auto mapVector = [&](std::size_t k, bool odd) HWY_ATTR {
        V wx, wy;
        loadPoints(d, x, y, k, step, odd, wx, wy);
        hn::Vec<DI> pixelX, pixelY;
        mapper.map(d, wx, wy, pixelX, pixelY);
        use(k, pixelX, pixelY);
    };
    const std::size_t full = wholeVectorPoints(count, step);
    std::size_t k = 0;
    for (; k + lanes <= full; k += lanes) mapVector(k, false);
    if (k < count && count > lanes) {
        mapVector(count - lanes, step != 1);
        k = count;
    }
    return k;
}

}  // namespace HWY_NAMESPACE
}  // namespace quillmere
HWY_AFTER_NAMESPACE();

#endif  // QUILLMERE_RENDER_VIEW_MAPPING_INL_H_
