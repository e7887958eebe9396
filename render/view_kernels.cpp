// The view mapping in vector code. Highway compiles this file once per instruction set
// (foreach_target.h re-includes it) and HWY_DYNAMIC_DISPATCH picks the best at run time. The
// mapping of a vector of points, and why its pixels are exact, is in view_mapping-inl.h.
//
// The same file holds the rest of what a trail rebuild does to every point in vector code (where
// its pixel lies in the owner layer, which segments need a line walk, the painting of a run that
// lies on the layer).
#include "render/view_kernels.h"

#include <cstring>

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render/view_kernels.cpp"
#include <hwy/foreach_target.h>  // must precede highway.h
#include <hwy/highway.h>

// hn, the vector types D, V, DI and DU32, Mapper, mapVectors and the scalar mapping.
#include "render/view_mapping-inl.h"

HWY_BEFORE_NAMESPACE();
namespace quillmere {
namespace HWY_NAMESPACE {

static void mapToPixelsImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                            std::size_t count, std::size_t step, const ViewMapping& view,
                            std::int32_t* HWY_RESTRICT px, std::int32_t* HWY_RESTRICT py) {
    const D d;
    const DI di;
    const Mapper mapper(view);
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
    const Mapper mapper(view);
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

}  // namespace HWY_NAMESPACE
}  // namespace quillmere
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quillmere {
HWY_EXPORT(mapToPixelsImpl);
HWY_EXPORT(mapToLayerImpl);
HWY_EXPORT(paintRunImpl);
HWY_EXPORT(layerIndicesImpl);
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
#endif  // HWY_ONCE
