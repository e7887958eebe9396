// Vector kernels of the physics, compiled for every instruction set Highway offers (SSE4, AVX2,
// AVX-512, NEON, ...) and dispatched at run time to the best one the CPU has. Lanes are bodies.
// The acceleration and contact kernels do the arithmetic of the scalar formulas they replace
// operation for operation, so their results are bitwise identical; the capture pre-test only
// picks the bodies that need the exact scalar test.
#pragma once

// Body arrays are padded to a multiple of this many doubles, so the kernels load and store whole
// vectors without partial loads (Highway 1.0.3 has no LoadN/StoreN).
constexpr int SIMD_PAD = 8;

// Rounds a body count up to the padded length of the arrays.
constexpr int paddedLength(int n) {
    return (n + SIMD_PAD - 1) / SIMD_PAD * SIMD_PAD;
}

// Structure-of-arrays view of one acceleration evaluation.
struct GravityInput {
    int paddedCount;  // number of body slots, a multiple of SIMD_PAD
    const double* x;  // body positions, paddedCount entries
    const double* y;
    const double* alive;  // 1.0 for a living body, 0.0 for a destroyed one or a padding slot
    const double* gm;     // G * mass of each body, as a source
    const int* live;      // indices of the living bodies, increasing
    int liveCount;
    // Sources that never move: the Sun first, then every active black hole in index order.
    const double* fixedX;
    const double* fixedY;
    const double* fixedGm;  // G * mass
    int fixedCount;
};

// Acceleration of every body slot: the fixed sources, then every living body other than itself,
// in index order. Destroyed bodies and padding slots get +0.0. Writes paddedCount entries.
void accumulateAccelerations(const GravityInput& in, double* ax, double* ay);
// The same for the slots [begin, end) only (multiples of SIMD_PAD); writes only those entries.
// Each slot's sum is the same whichever range it is computed in, so ranges may run on
// different threads.
void accumulateAccelerationsOf(const GravityInput& in, int begin, int end, double* ax, double* ay);
// accumulateAccelerationsOf for `in` into ax, ay and, at the same time, for `in` with the fixed
// sources' G * mass replaced by otherFixedGm (fixedCount entries) into otherAx, otherAy. Cheaper
// than two calls: the distances and the bodies' terms are the same in both.
void accumulateAccelerationsTwiceOf(const GravityInput& in, const double* otherFixedGm, int begin,
                                    int end, double* ax, double* ay, double* otherAx,
                                    double* otherAy);

// Conservative pre-test for black-hole capture: near[i] is 1.0 when body slot i might lie
// within the capture distance (hole radius + body radius) of one of the given holes, and 0.0
// only when none can capture it. A 0.0 is exact; a 1.0 needs the exact test.
void markCaptureCandidates(int paddedCount, const double* x, const double* y, const double* radius,
                           const double* holeX, const double* holeY, const double* holeRadius,
                           int holeCount, double* near);

// Called for each overlapping pair (u, v), u < v, as indices into the scanned arrays. It may
// change the positions of u and v in the arrays; the scan goes on with the changed values.
using ContactHandler = void (*)(void* context, int u, int v);

// Scans the pairs (0,1), (0,2), ..., (count-2, count-1) in this order for discs that strictly
// overlap, 0 < distSq < (radius[u] + radius[v])^2, and hands each to `handle` at once. The
// arrays hold count entries and are readable up to paddedLength(count) + SIMD_PAD entries.
void scanContacts(double* x, double* y, const double* radius, int count, ContactHandler handle,
                  void* context);
