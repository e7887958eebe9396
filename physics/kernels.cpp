// Vector kernels of the physics. Highway compiles this file once per instruction set
// (foreach_target.h re-includes it) and HWY_DYNAMIC_DISPATCH picks the best at run time.
//
// Exactness: every operation here is a correctly rounded IEEE operation (Sub, Mul, Add, Div,
// Sqrt) in the same order as the scalar formula, with no fused multiply-add (the build uses
// -ffp-contract=off, and MulAdd is never called). A skipped term leaves the sum untouched
// through IfThenElse instead of adding zero, so each lane sums exactly what the scalar loop sums.
// Comparisons are the same strict tests as in the scalar code.
#include "physics/kernels.h"

#include <cstddef>
#include <cstdint>

#include "world/world.h"  // SOFTENING_SQ

#undef HWY_TARGET_INCLUDE
#define HWY_TARGET_INCLUDE "physics/kernels.cpp"
#include <hwy/foreach_target.h>  // must precede highway.h
#include <hwy/highway.h>

HWY_BEFORE_NAMESPACE();
namespace quillmere {
namespace HWY_NAMESPACE {
namespace hn = hwy::HWY_NAMESPACE;

// At most SIMD_PAD lanes, so the padding of the body arrays always covers a whole vector, also
// on instruction sets with wider registers.
using D = hn::CappedTag<double, SIMD_PAD>;
using V = hn::Vec<D>;

// The distance of a body to a source: the offset d = source - body, distSq floored at 0.01 (the
// softening distance 0.1 squared, written as the value itself) and its square root. The results
// are out-parameters, not a struct: an SVE vector has no size known when compiling and cannot
// be a member.
HWY_INLINE void separation(D d, V px, V py, V srcX, V srcY, V& dx, V& dy, V& distSq, V& dist) {
    const V floorSq = hn::Set(d, SOFTENING_SQ);
    dx = hn::Sub(srcX, px);
    dy = hn::Sub(srcY, py);
    distSq = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
    distSq = hn::IfThenElse(hn::Lt(distSq, floorSq), floorSq, distSq);
    dist = hn::Sqrt(distSq);
}

// The attraction term of a source with G * mass = gm at the separation (dx, dy, distSq, dist):
// accel = gm / distSq, term = accel * d / dist.
HWY_INLINE void term(V dx, V dy, V distSq, V dist, V gm, V& tx, V& ty) {
    const V accel = hn::Div(gm, distSq);
    tx = hn::Div(hn::Mul(accel, dx), dist);
    ty = hn::Div(hn::Mul(accel, dy), dist);
}

// One attraction term towards a source at (srcX, srcY) with G * mass = gm.
HWY_INLINE void attraction(D d, V px, V py, V srcX, V srcY, V gm, V& tx, V& ty) {
    V dx, dy, distSq, dist;
    separation(d, px, py, srcX, srcY, dx, dy, distSq, dist);
    term(dx, dy, distSq, dist, gm, tx, ty);
}

static void accumulateAccelerationsImpl(const GravityInput& in, int begin, int end,
                                        double* HWY_RESTRICT ax, double* HWY_RESTRICT ay) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t last = static_cast<std::size_t>(end);
    for (std::size_t b = static_cast<std::size_t>(begin); b < last; b += lanes) {
        const V px = hn::LoadU(d, in.x + b);
        const V py = hn::LoadU(d, in.y + b);
        V sumX = hn::Zero(d);
        V sumY = hn::Zero(d);
        V tx, ty;

        // The Sun and the active black holes attract every body.
        for (int k = 0; k < in.fixedCount; k++) {
            attraction(d, px, py, hn::Set(d, in.fixedX[k]), hn::Set(d, in.fixedY[k]),
                       hn::Set(d, in.fixedGm[k]), tx, ty);
            sumX = hn::Add(sumX, tx);
            sumY = hn::Add(sumY, ty);
        }

        // Then every living body in index order, except in its own lane.
        const V slot = hn::Iota(d, static_cast<double>(b));
        for (int m = 0; m < in.liveCount; m++) {
            const int j = in.live[m];
            attraction(d, px, py, hn::Set(d, in.x[j]), hn::Set(d, in.y[j]), hn::Set(d, in.gm[j]),
                       tx, ty);
            const auto self = hn::Eq(slot, hn::Set(d, static_cast<double>(j)));
            sumX = hn::IfThenElse(self, sumX, hn::Add(sumX, tx));
            sumY = hn::IfThenElse(self, sumY, hn::Add(sumY, ty));
        }

        const auto alive = hn::Gt(hn::LoadU(d, in.alive + b), hn::Zero(d));
        hn::StoreU(hn::IfThenElseZero(alive, sumX), d, ax + b);
        hn::StoreU(hn::IfThenElseZero(alive, sumY), d, ay + b);
    }
}

// Two evaluations in one pass, which differ only in the G * mass of the fixed sources: the
// distances and their square roots are shared, and so are the terms of the bodies. Each sum is
// the one accumulateAccelerationsImpl forms, operation for operation.
static void accumulateAccelerationsTwiceImpl(const GravityInput& in,
                                             const double* HWY_RESTRICT otherGm, int begin, int end,
                                             double* HWY_RESTRICT ax, double* HWY_RESTRICT ay,
                                             double* HWY_RESTRICT otherAx,
                                             double* HWY_RESTRICT otherAy) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t last = static_cast<std::size_t>(end);
    for (std::size_t b = static_cast<std::size_t>(begin); b < last; b += lanes) {
        const V px = hn::LoadU(d, in.x + b);
        const V py = hn::LoadU(d, in.y + b);
        V sumX = hn::Zero(d), sumY = hn::Zero(d);
        V otherX = hn::Zero(d), otherY = hn::Zero(d);
        for (int k = 0; k < in.fixedCount; k++) {
            // One separation, a term for each mass.
            V dx, dy, distSq, dist;
            separation(d, px, py, hn::Set(d, in.fixedX[k]), hn::Set(d, in.fixedY[k]), dx, dy,
                       distSq, dist);
            V tx, ty;
            term(dx, dy, distSq, dist, hn::Set(d, in.fixedGm[k]), tx, ty);
            sumX = hn::Add(sumX, tx);
            sumY = hn::Add(sumY, ty);
            term(dx, dy, distSq, dist, hn::Set(d, otherGm[k]), tx, ty);
            otherX = hn::Add(otherX, tx);
            otherY = hn::Add(otherY, ty);
        }
        const V slot = hn::Iota(d, static_cast<double>(b));
        for (int m = 0; m < in.liveCount; m++) {
            const int j = in.live[m];
            V tx, ty;
            attraction(d, px, py, hn::Set(d, in.x[j]), hn::Set(d, in.y[j]), hn::Set(d, in.gm[j]),
                       tx, ty);
            const auto self = hn::Eq(slot, hn::Set(d, static_cast<double>(j)));
            sumX = hn::IfThenElse(self, sumX, hn::Add(sumX, tx));
            sumY = hn::IfThenElse(self, sumY, hn::Add(sumY, ty));
            otherX = hn::IfThenElse(self, otherX, hn::Add(otherX, tx));
            otherY = hn::IfThenElse(self, otherY, hn::Add(otherY, ty));
        }
        const auto alive = hn::Gt(hn::LoadU(d, in.alive + b), hn::Zero(d));
        hn::StoreU(hn::IfThenElseZero(alive, sumX), d, ax + b);
        hn::StoreU(hn::IfThenElseZero(alive, sumY), d, ay + b);
        hn::StoreU(hn::IfThenElseZero(alive, otherX), d, otherAx + b);
        hn::StoreU(hn::IfThenElseZero(alive, otherY), d, otherAy + b);
    }
}

static void markCaptureCandidatesImpl(int paddedCount, const double* HWY_RESTRICT x,
                                      const double* HWY_RESTRICT y,
                                      const double* HWY_RESTRICT radius,
                                      const double* HWY_RESTRICT holeX,
                                      const double* HWY_RESTRICT holeY,
                                      const double* HWY_RESTRICT holeRadius, int holeCount,
                                      double* HWY_RESTRICT near) {
    const D d;
    const std::size_t lanes = hn::Lanes(d);
    const std::size_t padded = static_cast<std::size_t>(paddedCount);
    // The exact test is sqrt(distSq) < reach. When distSq > fl(reach * reach), distSq is at
    // least the next double above it, which exceeds the exact reach^2 (rounding moved it by at
    // most half a step); so the exact root exceeds reach, and rounding it cannot go below reach,
    // a double itself. Such a body is certainly not captured, with no square root.
    const V one = hn::Set(d, 1.0);
    for (std::size_t b = 0; b < padded; b += lanes) {
        const V px = hn::LoadU(d, x + b);
        const V py = hn::LoadU(d, y + b);
        const V pr = hn::LoadU(d, radius + b);
        V flag = hn::Zero(d);
        for (int k = 0; k < holeCount; k++) {
            const V dx = hn::Sub(hn::Set(d, holeX[k]), px);
            const V dy = hn::Sub(hn::Set(d, holeY[k]), py);
            const V distSq = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
            const V reach = hn::Add(hn::Set(d, holeRadius[k]), pr);
            const V limit = hn::Mul(reach, reach);
            // Written as "not farther" so that a NaN distance also goes to the exact test.
            flag = hn::IfThenElse(hn::Gt(distSq, limit), flag, one);
        }
        hn::StoreU(flag, d, near + b);
    }
}

// x and y are not restrict: the handler writes the pushed positions back into these arrays
// during the scan, and later pairs must see them.
static void scanContactsImpl(double* x, double* y, const double* radius, int count,
                             ContactHandler handle, void* context) {
    const D d;
    const int lanes = static_cast<int>(hn::Lanes(d));
    const V zero = hn::Zero(d);
    const V end = hn::Set(d, static_cast<double>(count));
    for (int u = 0; u < count; u++) {
        V ux = hn::Set(d, x[u]);
        V uy = hn::Set(d, y[u]);
        const V ur = hn::Set(d, radius[u]);
        int v = u + 1;
        while (v < count) {
            const V dx = hn::Sub(hn::LoadU(d, x + v), ux);
            const V dy = hn::Sub(hn::LoadU(d, y + v), uy);
            const V distSq = hn::Add(hn::Mul(dx, dx), hn::Mul(dy, dy));
            const V minDist = hn::Add(ur, hn::LoadU(d, radius + v));
            auto hit = hn::And(hn::Lt(distSq, hn::Mul(minDist, minDist)), hn::Gt(distSq, zero));
            hit = hn::And(hit, hn::Lt(hn::Iota(d, static_cast<double>(v)), end));
            const intptr_t first = hn::FindFirstTrue(d, hit);
            if (first < 0) {
                v += lanes;
                continue;
            }
            handle(context, u, v + static_cast<int>(first));
            // The handler has moved u: the pairs after this one see it where it is now. The
            // bodies after the handled one are loaded afresh from the arrays anyway.
            ux = hn::Set(d, x[u]);
            uy = hn::Set(d, y[u]);
            v += static_cast<int>(first) + 1;
        }
    }
}

}  // namespace HWY_NAMESPACE
}  // namespace quillmere
HWY_AFTER_NAMESPACE();

#if HWY_ONCE
namespace quillmere {
HWY_EXPORT(accumulateAccelerationsImpl);
HWY_EXPORT(accumulateAccelerationsTwiceImpl);
HWY_EXPORT(markCaptureCandidatesImpl);
HWY_EXPORT(scanContactsImpl);
}  // namespace quillmere
// HWY_DYNAMIC_DISPATCH is given the bare name with our namespace in reach: where one target
// is compiled in (the web build) it names that target's function directly, as N_WASM::name.
using namespace quillmere;

void accumulateAccelerations(const GravityInput& in, double* ax, double* ay) {
    HWY_DYNAMIC_DISPATCH(accumulateAccelerationsImpl)(in, 0, in.paddedCount, ax, ay);
}

void accumulateAccelerationsOf(const GravityInput& in, int begin, int end, double* ax, double* ay) {
    HWY_DYNAMIC_DISPATCH(accumulateAccelerationsImpl)(in, begin, end, ax, ay);
}

void accumulateAccelerationsTwiceOf(const GravityInput& in, const double* otherFixedGm, int begin,
                                    int end, double* ax, double* ay, double* otherAx,
                                    double* otherAy) {
    HWY_DYNAMIC_DISPATCH(accumulateAccelerationsTwiceImpl)
    (in, otherFixedGm, begin, end, ax, ay, otherAx, otherAy);
}

void markCaptureCandidates(int paddedCount, const double* x, const double* y, const double* radius,
                           const double* holeX, const double* holeY, const double* holeRadius,
                           int holeCount, double* near) {
    HWY_DYNAMIC_DISPATCH(markCaptureCandidatesImpl)
    (paddedCount, x, y, radius, holeX, holeY, holeRadius, holeCount, near);
}

void scanContacts(double* x, double* y, const double* radius, int count, ContactHandler handle,
                  void* context) {
    HWY_DYNAMIC_DISPATCH(scanContactsImpl)(x, y, radius, count, handle, context);
}
#endif  // HWY_ONCE
