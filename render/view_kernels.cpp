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

void mapToPixelsImpl(const double* HWY_RESTRICT x, const double* HWY_RESTRICT y,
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
    std::size_t k = 0;
    if (step == 1) {
        for (; k + lanes <= count; k += lanes) {
            const V sx = screenCoordinate(hn::LoadU(d, x + k), centerX, scale, offsetX);
            const V sy = screenCoordinate(hn::LoadU(d, y + k), centerY, scale, offsetY);
            hn::StoreU(pixelOf(d, sx), di, px + k);
            hn::StoreU(pixelOf(d, sy), di, py + k);
        }
    } else {
        // Two vectors hold `lanes` points and the odd entries between them; the last of those
        // lies beyond the last point named, so the final points take the scalar path.
        for (; k + lanes < count; k += lanes) {
            V wx, wy, skippedX, skippedY;
            hn::LoadInterleaved2(d, x + 2 * k, wx, skippedX);
            hn::LoadInterleaved2(d, y + 2 * k, wy, skippedY);
            hn::StoreU(pixelOf(d, screenCoordinate(wx, centerX, scale, offsetX)), di, px + k);
            hn::StoreU(pixelOf(d, screenCoordinate(wy, centerY, scale, offsetY)), di, py + k);
        }
    }
    for (; k < count; k++) {
        const double wx = x[k * step];
        const double wy = y[k * step];
        px[k] = toPixel((wx - SCREEN_CENTER_X) / view.mapScale + SCREEN_CENTER_X + view.offsetX);
        py[k] = toPixel((wy - SCREEN_CENTER_Y) / view.mapScale + SCREEN_CENTER_Y + view.offsetY);
    }
}

std::int64_t viewTargetImpl() {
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
