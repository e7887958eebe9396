// The view mapping in vector code. Highway compiles this file once per instruction set
// (foreach_target.h re-includes it) and HWY_DYNAMIC_DISPATCH picks the best at run time.
//
// Exactness: worldToScreen computes (x - 400) / mapScale + 400 + viewOffsetX from left to right,
// each operation correctly rounded; the vector code does the same operations in the same order
// (no fused multiply-add: -ffp-contract=off, and MulAdd is never called). The truncation gives
// what toPixel gives for NaN and values beyond the 32-bit range: on x86 the conversion itself
// returns INT32_MIN for them and only the values at or above INT32_MAX are clamped first;
// elsewhere they are all settled by comparison before the conversion sees them.
//
// The same file holds the rest of what a trail rebuild does to every point in vector code (where
// its pixel lies in the owner layer, which segments need a line walk, the painting of a run that
// lies on the layer) and the floors the rebuild is measured against.
#include "render/view_kernels.h"

#include <bit>
#include <cstring>

#include "platform/raster.h"
#include "render/view.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render/view_kernels.cpp"
#include <hwy/cache_control.h>
#include <hwy/foreach_target.h>  // must precede highway.h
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

// The view's constants, set once per call.
struct Mapper {
    V centerX, centerY, offsetX, offsetY, scale;

    Mapper(D d, const ViewMapping& view)
        : centerX(hn::Set(d, SCREEN_CENTER_X)),
          centerY(hn::Set(d, SCREEN_CENTER_Y)),
          offsetX(hn::Set(d, view.offsetX)),
          offsetY(hn::Set(d, view.offsetY)),
          scale(hn::Set(d, view.mapScale)) {}

    HWY_INLINE void map(D d, V wx, V wy, hn::Vec<DI>& pixelX, hn::Vec<DI>& pixelY) const {
        pixelX = pixelOf(d, screenCoordinate(wx, centerX, scale, offsetX));
        pixelY = pixelOf(d, screenCoordinate(wy, centerY, scale, offsetY));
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

static std::int32_t scalarPixelX(double wx, const ViewMapping& view) {
    return toPixel((wx - SCREEN_CENTER_X) / view.mapScale + SCREEN_CENTER_X + view.offsetX);
}

static std::int32_t scalarPixelY(double wy, const ViewMapping& view) {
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

static void mapToPixelsImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                            std::size_t count, std::size_t step, const ViewMapping& view,
                            std::int32_t* HWY_RESTRICT px, std::int32_t* HWY_RESTRICT py) {
    const D d;
    const DI di;
    const Mapper mapper(d, view);
    auto store = [&](std::size_t k, hn::Vec<DI> pixelX, hn::Vec<DI> pixelY) HWY_ATTR {
        hn::StoreU(pixelX, di, px + k);
        hn::StoreU(pixelY, di, py + k);
    };
    for (std::size_t k = mapVectors(d, x, y, count, step, mapper, store); k < count; k++) {
        px[k] = scalarPixelX(x[k * step], view);
        py[k] = scalarPixelY(y[k * step], view);
    }
}

// mapToPixelsImpl for a run that usually lies wholly on the layer: the places in the layer come
// with the mapping, unchecked, and the largest pixel seen (as an unsigned value, so a negative
// one is large) tells afterwards whether they are all places.
static bool mapToLayerImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                           std::size_t count, std::size_t step, const ViewMapping& view,
                           std::int32_t width, std::int32_t height, std::int32_t* HWY_RESTRICT px,
                           std::int32_t* HWY_RESTRICT py, std::uint32_t* HWY_RESTRICT index) {
    const D d;
    const DI di;
    const DU32 du;
    const Mapper mapper(d, view);
    const auto widthI = hn::Set(di, width);
    auto highestX = hn::Zero(du);
    auto highestY = hn::Zero(du);
    auto place = [&](std::size_t k, hn::Vec<DI> pixelX, hn::Vec<DI> pixelY) HWY_ATTR {
        hn::StoreU(pixelX, di, px + k);
        hn::StoreU(pixelY, di, py + k);
        hn::StoreU(hn::BitCast(du, hn::Add(hn::Mul(pixelY, widthI), pixelX)), du, index + k);
        highestX = hn::Max(highestX, hn::BitCast(du, pixelX));
        highestY = hn::Max(highestY, hn::BitCast(du, pixelY));
    };
    std::size_t k = mapVectors(d, x, y, count, step, mapper, place);
    bool onLayer =
        hn::AllTrue(du, hn::Lt(highestX, hn::Set(du, static_cast<std::uint32_t>(width)))) &&
        hn::AllTrue(du, hn::Lt(highestY, hn::Set(du, static_cast<std::uint32_t>(height))));
    for (; k < count; k++) {
        px[k] = scalarPixelX(x[k * step], view);
        py[k] = scalarPixelY(y[k * step], view);
        onLayer = onLayer &&
                  static_cast<std::uint32_t>(px[k]) < static_cast<std::uint32_t>(width) &&
                  static_cast<std::uint32_t>(py[k]) < static_cast<std::uint32_t>(height);
        index[k] = static_cast<std::uint32_t>(py[k]) * static_cast<std::uint32_t>(width) +
                   static_cast<std::uint32_t>(px[k]);
    }
    return onLayer;
}

// The steps are looked at here rather than while mapping: there each test would wait for the
// points to come from memory and hold back the loads behind it, and its branch, when
// mispredicted, would throw them away. Here the pixels are in the cache and painting leaves
// room for the test beside its stores.
static std::size_t paintRunImpl(const std::uint32_t* HWY_RESTRICT index,
                                const std::int32_t* HWY_RESTRICT px,
                                const std::int32_t* HWY_RESTRICT py, std::size_t count,
                                std::uint8_t* HWY_RESTRICT owner, std::uint8_t id,
                                std::uint32_t* HWY_RESTRICT jumps) {
    const hn::ScalableTag<std::int32_t> di;
    const hn::RebindToUnsigned<decltype(di)> du;
    const std::size_t lanes = hn::Lanes(di);
    const auto one = hn::Set(di, 1);
    const auto two = hn::Set(du, 2u);
    const auto longer = [&](std::size_t k) {
        return px[k] - px[k - 1] + 1u > 2u || py[k] - py[k - 1] + 1u > 2u;
    };
    std::size_t jumpCount = 0;
    if (count == 0)
        return 0;
    owner[index[0]] = id;
    std::size_t k = 1;
    for (; k + lanes <= count; k += lanes) {
        // On the layer the differences fit; each plus one is at most 2 as an unsigned value
        // for a step of at most one pixel.
        const auto stepX = hn::Add(hn::Sub(hn::LoadU(di, px + k), hn::LoadU(di, px + k - 1)), one);
        const auto stepY = hn::Add(hn::Sub(hn::LoadU(di, py + k), hn::LoadU(di, py + k - 1)), one);
        const auto longest = hn::Max(hn::BitCast(du, stepX), hn::BitCast(du, stepY));
        if (!hn::AllTrue(du, hn::Eq(hn::Min(longest, two), longest))) {
            for (std::size_t i = k; i < k + lanes; i++) {
                if (longer(i))
                    jumps[jumpCount++] = static_cast<std::uint32_t>(i);
            }
        }
        // Two places to a load: the loads and the stores share the ports for memory.
        std::size_t i = k;
        for (; i + 2 <= k + lanes; i += 2) {
            std::uint64_t pair;
            std::memcpy(&pair, index + i, sizeof pair);
            owner[static_cast<std::uint32_t>(pair)] = id;
            owner[pair >> 32] = id;
        }
        for (; i < k + lanes; i++) owner[index[i]] = id;
    }
    for (; k < count; k++) {
        owner[index[k]] = id;
        if (longer(k))
            jumps[jumpCount++] = static_cast<std::uint32_t>(k);
    }
    return jumpCount;
}

// The classification of a step looks at pixels clamped to the layer and a margin of two:
// clamping never lengthens a step, and a step that clamping alone makes short has both ends
// at least one pixel beyond the same edge.
HWY_INLINE std::int32_t clampToMargin(std::int32_t v, std::int32_t size) {
    return v < -2 ? -2 : (v > size + 1 ? size + 1 : v);
}

static bool scalarJump(const std::int32_t* px, const std::int32_t* py, std::size_t k,
                       std::int32_t width, std::int32_t height) {
    const std::int32_t dx = clampToMargin(px[k], width) - clampToMargin(px[k - 1], width);
    const std::int32_t dy = clampToMargin(py[k], height) - clampToMargin(py[k - 1], height);
    return dx < -1 || dx > 1 || dy < -1 || dy > 1;
}

static std::uint32_t scalarIndex(std::int32_t x, std::int32_t y, std::int32_t width,
                                 std::int32_t height) {
    if (x < 0 || x >= width || y < 0 || y >= height)
        return static_cast<std::uint32_t>(width * height);
    return static_cast<std::uint32_t>(y * width + x);
}

static std::size_t layerIndicesImpl(const std::int32_t* HWY_RESTRICT px,
                                    const std::int32_t* HWY_RESTRICT py, std::size_t count,
                                    std::int32_t width, std::int32_t height,
                                    std::uint32_t* HWY_RESTRICT index,
                                    std::uint32_t* HWY_RESTRICT jumps) {
    const hn::ScalableTag<std::int32_t> di;
    const hn::RebindToUnsigned<decltype(di)> du;
    const std::size_t lanes = hn::Lanes(di);
    const auto low = hn::Set(di, -2);
    const auto highX = hn::Set(di, width + 1);
    const auto highY = hn::Set(di, height + 1);
    const auto widthV = hn::Set(di, width);
    const auto widthU = hn::Set(du, static_cast<std::uint32_t>(width));
    const auto heightU = hn::Set(du, static_cast<std::uint32_t>(height));
    const auto beyond = hn::Set(di, width * height);
    const auto one = hn::Set(di, 1);
    std::size_t jumpCount = 0;
    if (count == 0)
        return 0;
    index[0] = scalarIndex(px[0], py[0], width, height);
    std::size_t k = 1;
    for (; k + lanes <= count; k += lanes) {
        const auto x = hn::LoadU(di, px + k);
        const auto y = hn::LoadU(di, py + k);
        // A negative coordinate is a large unsigned one: one comparison per axis.
        const auto onLayer = hn::RebindMask(
            di, hn::And(hn::Lt(hn::BitCast(du, x), widthU), hn::Lt(hn::BitCast(du, y), heightU)));
        hn::StoreU(hn::BitCast(du, hn::IfThenElse(onLayer, hn::Add(hn::Mul(y, widthV), x), beyond)),
                   du, index + k);
        const auto dx = hn::Sub(hn::Min(hn::Max(x, low), highX),
                                hn::Min(hn::Max(hn::LoadU(di, px + k - 1), low), highX));
        const auto dy = hn::Sub(hn::Min(hn::Max(y, low), highY),
                                hn::Min(hn::Max(hn::LoadU(di, py + k - 1), low), highY));
        const auto jump = hn::Gt(hn::Max(hn::Abs(dx), hn::Abs(dy)), one);
        if (!hn::AllFalse(di, jump)) {
            // Rare in a dense trail; the lanes are looked at one by one.
            for (std::size_t i = k; i < k + lanes; i++) {
                if (scalarJump(px, py, i, width, height))
                    jumps[jumpCount++] = static_cast<std::uint32_t>(i);
            }
        }
    }
    for (; k < count; k++) {
        index[k] = scalarIndex(px[k], py[k], width, height);
        if (scalarJump(px, py, k, width, height))
            jumps[jumpCount++] = static_cast<std::uint32_t>(k);
    }
    return jumpCount;
}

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
    const Mapper mapper(d, view);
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

static std::int64_t viewTargetImpl() {
    return HWY_TARGET;
}

}  // namespace HWY_NAMESPACE
}  // namespace quillmere
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quillmere {
HWY_EXPORT(mapToPixelsImpl);
HWY_EXPORT(mapToLayerImpl);
HWY_EXPORT(paintRunImpl);
HWY_EXPORT(sumPixelsImpl);
HWY_EXPORT(layerIndicesImpl);
HWY_EXPORT(sumPointBitsImpl);
HWY_EXPORT(viewTargetImpl);
}  // namespace quillmere
// HWY_DYNAMIC_DISPATCH is given the bare name with our namespace in reach: where one target
// is compiled in (the web build) it names that target's function directly, as N_WASM::name.
using namespace quillmere;

void mapToPixels(const double* x, const double* y, std::size_t count, std::size_t step,
                 const ViewMapping& view, std::int32_t* px, std::int32_t* py) {
    HWY_DYNAMIC_DISPATCH(mapToPixelsImpl)(x, y, count, step, view, px, py);
}

bool mapToLayer(const double* x, const double* y, std::size_t count, std::size_t step,
                const ViewMapping& view, std::int32_t width, std::int32_t height, std::int32_t* px,
                std::int32_t* py, std::uint32_t* index) {
    return HWY_DYNAMIC_DISPATCH(mapToLayerImpl)(x, y, count, step, view, width, height, px, py,
                                                index);
}

std::size_t paintRun(const std::uint32_t* index, const std::int32_t* px, const std::int32_t* py,
                     std::size_t count, std::uint8_t* owner, std::uint8_t id,
                     std::uint32_t* jumps) {
    return HWY_DYNAMIC_DISPATCH(paintRunImpl)(index, px, py, count, owner, id, jumps);
}

std::size_t layerIndices(const std::int32_t* px, const std::int32_t* py, std::size_t count,
                         std::int32_t width, std::int32_t height, std::uint32_t* index,
                         std::uint32_t* jumps) {
    return HWY_DYNAMIC_DISPATCH(layerIndicesImpl)(px, py, count, width, height, index, jumps);
}

PointSums sumPixels(const double* x, const double* y, std::size_t count, std::size_t step,
                    const ViewMapping& view) {
    return HWY_DYNAMIC_DISPATCH(sumPixelsImpl)(x, y, count, step, view);
}

PointSums sumPointBits(const double* x, const double* y, std::size_t count, std::size_t step) {
    return HWY_DYNAMIC_DISPATCH(sumPointBitsImpl)(x, y, count, step);
}

const char* viewTargetName() {
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(viewTargetImpl)());
}
#endif  // HWY_ONCE
