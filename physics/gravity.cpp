// The sub-stepped velocity-Verlet integrator: gravity of the Sun, the active black holes and
// every other living body; captures, the speed cut-off and black-hole decay.
// The accelerations run in the vector kernels of kernels.cpp; everything else is scalar
// over the records, in the order that makes a run reproducible bit for bit.
#include "physics/gravity.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "physics/collisions.h"
#include "physics/kernels.h"
#include "platform/workers.h"
#include "world/world.h"

namespace {

// Structure-of-arrays copy of the bodies and sources for the kernels. Kept between calls and
// grown only when the world grows, so that a frame allocates nothing in steady state.
struct Scratch {
    // Body slots, padded to a multiple of SIMD_PAD; padding slots are destroyed and at 0.
    std::vector<double> x, y, alive, gm, radius;
    std::vector<double> ax, ay, axNew, ayNew, near;
    std::vector<int> live;
    int liveCount = 0;
    // The Sun, then the active black holes: the sources that attract every body.
    std::vector<double> fixedX, fixedY, fixedGm;
    int fixedCount = 0;
    // The active black holes with their capture radii, for the capture pre-test.
    std::vector<double> holeX, holeY, holeRadius;
};
Scratch scratch;

template <typename T>
void growTo(std::vector<T>& v, std::size_t size) {
    if (v.size() < size) {
        v.resize(size, T{});
    }
}

void reserveScratch(int n, int bhCount) {
    const std::size_t padded = static_cast<std::size_t>(paddedLength(n));
    for (std::vector<double>* v :
         {&scratch.x, &scratch.y, &scratch.alive, &scratch.gm, &scratch.radius, &scratch.ax,
          &scratch.ay, &scratch.axNew, &scratch.ayNew, &scratch.near}) {
        growTo(*v, padded);
    }
    growTo(scratch.live, static_cast<std::size_t>(n));
    const std::size_t sources = static_cast<std::size_t>(bhCount) + 1;
    for (std::vector<double>* v : {&scratch.fixedX, &scratch.fixedY, &scratch.fixedGm,
                                   &scratch.holeX, &scratch.holeY, &scratch.holeRadius}) {
        growTo(*v, sources);
    }
}

// Masses and radii do not change during a call.
void gatherMassesAndRadii(int n) {
    for (int i = 0; i < n; i++) {
        scratch.gm[i] = G * planets[i].mass;
        scratch.radius[i] = planets[i].radius;
    }
    for (int i = n; i < paddedLength(n); i++) {
        scratch.gm[i] = 0;
        scratch.radius[i] = 0;
    }
}

void gatherPositions(int n) {
    int liveCount = 0;
    for (int i = 0; i < n; i++) {
        const Planet& p = planets[i];
        scratch.x[i] = p.x;
        scratch.y[i] = p.y;
        scratch.alive[i] = p.destroyed ? 0.0 : 1.0;
        if (!p.destroyed) {
            scratch.live[liveCount++] = i;
        }
    }
    for (int i = n; i < paddedLength(n); i++) {
        scratch.x[i] = 0;
        scratch.y[i] = 0;
        scratch.alive[i] = 0;
    }
    scratch.liveCount = liveCount;
}

// Black-hole masses change every sub-step (decay, growth), so the sources are rebuilt each time.
void gatherSources(int bhCount) {
    scratch.fixedX[0] = sun.x;
    scratch.fixedY[0] = sun.y;
    scratch.fixedGm[0] = G * sun.mass;
    int count = 1;
    for (int k = 0; k < bhCount; k++) {
        const BlackHole& bh = blackHoles[k];
        if (bh.active) {
            scratch.fixedX[count] = bh.x;
            scratch.fixedY[count] = bh.y;
            scratch.fixedGm[count] = G * bh.mass;
            count++;
        }
    }
    scratch.fixedCount = count;
}

// Below this many attraction terms per evaluation (living bodies times their sources) one thread
// is faster: handing out a pass costs about a microsecond, a term about a nanosecond.
constexpr int THREADED_TERMS = 2000;

struct Evaluation {
    const GravityInput* in;
    double* ax;
    double* ay;
};

// One piece of an evaluation: SIMD_PAD body slots. Every slot's sum runs over the same sources
// in the same order whichever thread computes it, so the result does not depend on the threads.
void evaluateSlots(void* context, int chunk, int /*thread*/) {
    const Evaluation& e = *static_cast<const Evaluation*>(context);
    accumulateAccelerationsOf(*e.in, chunk * SIMD_PAD, (chunk + 1) * SIMD_PAD, e.ax, e.ay);
}

void evaluate(int n, double* ax, double* ay) {
    GravityInput in;
    in.paddedCount = paddedLength(n);
    in.x = scratch.x.data();
    in.y = scratch.y.data();
    in.alive = scratch.alive.data();
    in.gm = scratch.gm.data();
    in.live = scratch.live.data();
    in.liveCount = scratch.liveCount;
    in.fixedX = scratch.fixedX.data();
    in.fixedY = scratch.fixedY.data();
    in.fixedGm = scratch.fixedGm.data();
    in.fixedCount = scratch.fixedCount;
    const int terms = in.liveCount * (in.fixedCount + in.liveCount);
    if (terms < THREADED_TERMS) {
        accumulateAccelerations(in, ax, ay);
        return;
    }
    // At least two pieces per thread, or waking a thread costs more than it takes over.
    const int chunks = in.paddedCount / SIMD_PAD;
    Evaluation e{&in, ax, ay};
    runChunks(chunks, chunks / 2, evaluateSlots, &e);
}

double captureRadius(double mass) {
    return (mass / 500 + 1) * (5 * scale);
}

// Bodies that fell into the Sun or a black hole, or became too fast, are destroyed. All three
// comparisons are strict: a body exactly at the capture distance or exactly at 1e6 survives.
void captureAndEscape(int n, int bhCount) {
    int holeCount = 0;
    for (int k = 0; k < bhCount; k++) {
        const BlackHole& bh = blackHoles[k];
        if (bh.active) {
            scratch.holeX[holeCount] = bh.x;
            scratch.holeY[holeCount] = bh.y;
            scratch.holeRadius[holeCount] = bh.radius;
            holeCount++;
        }
    }
    if (holeCount > 0) {
        // Collisions may have moved bodies since the last gather.
        for (int i = 0; i < n; i++) {
            scratch.x[i] = planets[i].x;
            scratch.y[i] = planets[i].y;
        }
        markCaptureCandidates(paddedLength(n), scratch.x.data(), scratch.y.data(),
                              scratch.radius.data(), scratch.holeX.data(), scratch.holeY.data(),
                              scratch.holeRadius.data(), holeCount, scratch.near.data());
    }

    // Once a black hole has grown in this pass the pre-test used an outdated radius, so every
    // later body takes the exact scan.
    bool holeGrew = false;
    for (int i = 0; i < n; i++) {
        Planet& p = planets[i];
        if (p.destroyed) {
            continue;
        }
        const double dist =
            std::sqrt((p.x - sun.x) * (p.x - sun.x) + (p.y - sun.y) * (p.y - sun.y));
        if (dist < sun.radius + p.radius) {
            p.destroyed = true;
            continue;
        }
        // A body whose position is no longer a number is lost: no test below could ever remove
        // it, and as a source it would go on turning every other body's pull into not-a-number.
        if (std::isnan(dist)) {
            p.destroyed = true;
            continue;
        }
        if (holeCount > 0 && (holeGrew || scratch.near[i] != 0.0)) {
            // The first active black hole in index order takes the body, and only that one grows.
            for (int k = 0; k < bhCount; k++) {
                BlackHole& bh = blackHoles[k];
                if (!bh.active) {
                    continue;
                }
                const double distBh =
                    std::sqrt((p.x - bh.x) * (p.x - bh.x) + (p.y - bh.y) * (p.y - bh.y));
                if (distBh < bh.radius + p.radius) {
                    p.destroyed = true;
                    bh.mass = bh.mass + 0.3 * p.mass;
                    bh.radius = captureRadius(bh.mass);
                    holeGrew = true;
                    break;
                }
            }
        }
        // A captured body is not tested for speed.
        if (!p.destroyed) {
            const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
            // "Not at most" rather than "greater": a speed that is not a number is lost too,
            // like one that is too fast, while exactly 1e6 still survives.
            if (!(speed <= 1000000)) {
                p.destroyed = true;
            }
        }
    }
}

// Black holes evaporate a little every sub-step, so their lifetime in frames depends on the
// time speed. Below mass 1 a hole drops out for good and keeps the radius it last had.
void decayBlackHoles(int bhCount) {
    for (int k = 0; k < bhCount; k++) {
        BlackHole& bh = blackHoles[k];
        if (!bh.active) {
            continue;
        }
        bh.mass = bh.mass * 0.99995;
        if (bh.mass < 1) {
            bh.active = false;
        } else {
            bh.radius = captureRadius(bh.mass);
        }
    }
}

void subStep(int n, int bhCount, double dt) {
    // Accelerations are evaluated afresh at the start of each sub-step rather than carried over
    // from the previous one: collisions and captures since then have moved or removed bodies.
    gatherPositions(n);
    gatherSources(bhCount);
    double* const ax = scratch.ax.data();
    double* const ay = scratch.ay.data();
    double* const axNew = scratch.axNew.data();
    double* const ayNew = scratch.ayNew.data();
    evaluate(n, ax, ay);

    // Every body moves before any new acceleration is computed.
    const int liveCount = scratch.liveCount;
    for (int m = 0; m < liveCount; m++) {
        const int i = scratch.live[m];
        Planet& p = planets[i];
        p.x = p.x + (p.vx * dt + 0.5 * ax[i] * dt * dt);
        p.y = p.y + (p.vy * dt + 0.5 * ay[i] * dt * dt);
        scratch.x[i] = p.x;
        scratch.y[i] = p.y;
    }

    evaluate(n, axNew, ayNew);
    for (int m = 0; m < liveCount; m++) {
        const int i = scratch.live[m];
        Planet& p = planets[i];
        p.vx = p.vx + 0.5 * (ax[i] + axNew[i]) * dt;
        p.vy = p.vy + 0.5 * (ay[i] + ayNew[i]) * dt;
    }

    handleCollisions();
    captureAndEscape(n, bhCount);
    if (bhCount > 0) {
        decayBlackHoles(bhCount);
    }
}

}  // namespace

SubStepPlan planSubSteps() {
    double currentTimeStep = timeStep * timeScale;
    // A frame never advances more than 0.02: beyond a time speed of 200 the sandbox stops
    // speeding up rather than taking steps too coarse for close orbits.
    if (currentTimeStep > 0.02) {
        currentTimeStep = 0.02;
    }
    // Keeps 0.002 / currentTimeStep small enough for an int.
    if (currentTimeStep < 0.000001) {
        currentTimeStep = 0.000001;
    }
    int subSteps = static_cast<int>(0.002 / currentTimeStep);
    if (subSteps < 1) {
        subSteps = 1;
    }
    if (subSteps > 800) {
        subSteps = 800;
    }
    return {currentTimeStep, subSteps, currentTimeStep / subSteps};
}

void computeGravityAndUpdate() {
    const SubStepPlan plan = planSubSteps();
    // Neither sequence changes length during a frame.
    const int n = static_cast<int>(planets.size());
    const int bhCount = static_cast<int>(blackHoles.size());
    reserveScratch(n, bhCount);
    // A body whose position or speed is no longer a finite number (a speed pressed up until it
    // overflowed, a lost body revived where it stood) is lost before it moves: as a source its
    // pull would be 0 x infinity for every other body and take them all with it.
    for (Planet& p : planets) {
        if (!p.destroyed && !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.vx) &&
                              std::isfinite(p.vy))) {
            p.destroyed = true;
        }
    }
    gatherMassesAndRadii(n);
    for (int step = 0; step < plan.subSteps; step++) {
        subStep(n, bhCount, plan.subTimeStep);
    }
}

void computeAccelerations(std::vector<double>& ax, std::vector<double>& ay) {
    const int n = static_cast<int>(planets.size());
    const int bhCount = static_cast<int>(blackHoles.size());
    reserveScratch(n, bhCount);
    gatherMassesAndRadii(n);
    gatherPositions(n);
    gatherSources(bhCount);
    evaluate(n, scratch.ax.data(), scratch.ay.data());
    ax.assign(scratch.ax.begin(), scratch.ax.begin() + n);
    ay.assign(scratch.ay.begin(), scratch.ay.begin() + n);
}
