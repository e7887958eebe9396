// The view mapping in vector code. Highway compiles this file once per instruction set
// (foreach_target.h re-includes it) and HWY_DYNAMIC_DISPATCH picks the best at run time.
//
// Exactness: worldToScreen computes (x - 400) / mapScale + 400 + viewOffsetX from left to right,
// each operation correctly rounded; the vector code does the same operations in the same order
// (no fused multiply-add: -ffp-contract=off, and MulAdd is never called). The truncation
// first settles what toPixel settles by comparison (NaN, values beyond the 32-bit range), so
// the vector conversion only ever sees values it converts exactly on every instruction set.
#include "render/view_kernels.h"

#include "platform/raster.h"
#include "render/view.h"

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "render/view_kernels.cpp"
#include <hwy/foreach_target.h>  // must precede highway.h
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace quillmere {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

using D = hn::ScalableTag<double>;
using V = hn::Vec<D>;
using DI = hn::Rebind<std::int32_t, D>;

HWY_INLINE V screenCoordinate(V world, V center, V mapScale, V offset) {
    return hn::Add(hn::Add(hn::Div(hn::Sub(world, center), mapScale), center), offset);
}

// toPixel: NaN to INT32_MIN, saturation at both ends of the 32-bit range, else truncation.
HWY_INLINE hn::Vec<DI> pixelOf(D d, V v) {
    const V lowest = hn::Set(d, -2147483648.0);
    const V highest = hn::Set(d, 2147483647.0);
    v = hn::IfThenElse(hn::IsNaN(v), lowest, v);
    v = hn::Min(hn::Max(v, lowest), highest);
    return hn::DemoteTo(DI(), v);
}

static void mapToPixelsImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
                            std::size_t count, std::size_t step, const ViewMapping& view,
                            std::int32_t* HWY_RESTRICT px, std::int32_t* HWY_RESTRICT py) {
    const D d;
    const DI di;
    const std::size_t lanes = hn::Lanes(d);
    const V scale = hn::Set(d, view.mapScale);
    const V centerX = hn::Set(d, SCREEN_CENTER_X);
    const V centerY = hn::Set(d, SCREEN_CENTER_Y);
    const V offsetX = hn::Set(d, view.offsetX);
    const V offsetY = hn::Set(d, view.offsetY);
    // Maps the `lanes` points from point k on; for step 2 their x are the even entries of
    // x[2k] .. x[2k + 2 lanes - 1] (`odd` false) or the odd entries of the same span starting
    // one entry earlier (`odd` true), which ends on the point itself rather than one beyond.
    const auto mapVector = [&](std::size_t k, bool odd) HWY_ATTR {
        V wx, wy;
        if (step == 1) {
            wx = hn::LoadU(d, x + k);
            wy = hn::LoadU(d, y + k);
        } else {
            V evenX, evenY, oddX, oddY;
            const std::size_t at = 2 * k - (odd ? 1 : 0);
            hn::LoadInterleaved2(d, x + at, evenX, oddX);
            hn::LoadInterleaved2(d, y + at, evenY, oddY);
            wx = odd ? oddX : evenX;
            wy = odd ? oddY : evenY;
        }
        hn::StoreU(pixelOf(d, screenCoordinate(wx, centerX, scale, offsetX)), di, px + k);
        hn::StoreU(pixelOf(d, screenCoordinate(wy, centerY, scale, offsetY)), di, py + k);
    };
    // With step 2 the span of a vector reaches one entry beyond its last point, so a vector
    // may start only where that entry is still one of the points' neighbours.
    const std::size_t full = step == 1 ? count : (count > 0 ? count - 1 : 0);
    std::size_t k = 0;
    for (; k + lanes <= full; k += lanes) mapVector(k, false);
    if (k < count && count > lanes) {
        // The last points again as one vector ending on the last point; the points it shares
        // with the vector before are mapped to the same pixels once more.
        mapVector(count - lanes, step != 1);
        k = count;
    }
    for (; k < count; k++) {
        const double wx = x[k * step];
        const double wy = y[k * step];
        px[k] = toPixel((wx - SCREEN_CENTER_X) / view.mapScale + SCREEN_CENTER_X + view.offsetX);
        py[k] = toPixel((wy - SCREEN_CENTER_Y) / view.mapScale + SCREEN_CENTER_Y + view.offsetY);
    }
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
HWY_EXPORT(viewTargetImpl);
}  // namespace quillmere

void mapToPixels(const double* x, const double* y, std::size_t count, std::size_t step,
                 const ViewMapping& view, std::int32_t* px, std::int32_t* py) {
    HWY_DYNAMIC_DISPATCH(quillmere::mapToPixelsImpl)(x, y, count, step, view, px, py);
}

const char* viewTargetName() {
    return hwy::TargetName(HWY_DYNAMIC_DISPATCH(quillmere::viewTargetImpl)());
}
#endif  // HWY_ONCE
