// The sub-stepped velocity-Verlet integrator: gravity of the Sun, the active black holes and
// every other living body; captures, the speed cut-off and black-hole decay.
// The accelerations run in the vector kernels of kernels.cpp, shared with a second thread when
// a frame's work pays for it; everything else is scalar over the records, in the order that
// makes a run reproducible bit for bit, whatever the number of threads.
#include "physics/gravity.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <bit>
#include <chrono>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstring>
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
    // Of the same active black holes (fixed sources 1 ...): capture radii, for the capture
    // pre-test, and their indices in blackHoles.
    std::vector<double> holeRadius;
    std::vector<int> holeIndex;
    // How many bodies and black holes the arrays have room for; none before the first call.
    int bodyRoom = -1, holeRoom = -1;
};
Scratch scratch;

template <typename T>
void growTo(std::vector<T>& v, std::size_t size) {
    if (v.size() < size) {
        v.resize(size, T{});
    }
}

void reserveScratch(int n, int bhCount) {
    if (n <= scratch.bodyRoom && bhCount <= scratch.holeRoom) {
        return;
    }
    const std::size_t padded = static_cast<std::size_t>(paddedLength(n));
    for (std::vector<double>* v :
         {&scratch.x, &scratch.y, &scratch.alive, &scratch.gm, &scratch.radius, &scratch.ax,
          &scratch.ay, &scratch.axNew, &scratch.ayNew, &scratch.near}) {
        growTo(*v, padded);
    }
    growTo(scratch.live, static_cast<std::size_t>(n));
    const std::size_t sources = static_cast<std::size_t>(bhCount) + 1;
    for (std::vector<double>* v :
         {&scratch.fixedX, &scratch.fixedY, &scratch.fixedGm, &scratch.holeRadius}) {
        growTo(*v, sources);
    }
    growTo(scratch.holeIndex, sources);
    scratch.bodyRoom = std::max(scratch.bodyRoom, n);
    scratch.holeRoom = std::max(scratch.holeRoom, bhCount);
}

// Masses and radii do not change during a call. The padding slots are set here too, once a
// call: nothing writes them afterwards.
void gatherMassesAndRadii(int n) {
    for (int i = 0; i < n; i++) {
        scratch.gm[i] = G * planets[i].mass;
        scratch.radius[i] = planets[i].radius;
    }
    for (int i = n; i < paddedLength(n); i++) {
        scratch.gm[i] = 0;
        scratch.radius[i] = 0;
        scratch.x[i] = 0;
        scratch.y[i] = 0;
        scratch.alive[i] = 0;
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
            scratch.holeRadius[count - 1] = bh.radius;
            scratch.holeIndex[count - 1] = k;
            count++;
        }
    }
    scratch.fixedCount = count;
}

// Below this many attraction terms per evaluation (living bodies times their sources) one thread
// is faster: handing work to another thread costs about a microsecond, a term about a
// nanosecond.
constexpr int THREADED_TERMS = 2000;

GravityInput inputOf(int n, const double* x, const double* y, const double* alive, const double* gm,
                     const int* live, int liveCount, const double* fixedX, const double* fixedY,
                     const double* fixedGm, int fixedCount) {
    GravityInput in;
    in.paddedCount = paddedLength(n);
    in.x = x;
    in.y = y;
    in.alive = alive;
    in.gm = gm;
    in.live = live;
    in.liveCount = liveCount;
    in.fixedX = fixedX;
    in.fixedY = fixedY;
    in.fixedGm = fixedGm;
    in.fixedCount = fixedCount;
    return in;
}

GravityInput currentInput(int n) {
    return inputOf(n, scratch.x.data(), scratch.y.data(), scratch.alive.data(), scratch.gm.data(),
                   scratch.live.data(), scratch.liveCount, scratch.fixedX.data(),
                   scratch.fixedY.data(), scratch.fixedGm.data(), scratch.fixedCount);
}

bool worthThreads() {
    return workerThreads() > 1 &&
           scratch.liveCount * (scratch.fixedCount + scratch.liveCount) >= THREADED_TERMS;
}

// With a second thread, a helper computes a share of each evaluation: the last pieces of
// SIMD_PAD body slots. Every slot's sum runs over the same sources in the same order whichever
// thread computes it, so the results never depend on the threads.
//
// With the second evaluation of a sub-step both threads also predict the first evaluation of
// the next one: its inputs will be the positions just moved to and the sources after this
// sub-step's decay, as long as nothing collides and nothing is captured. Only the sources'
// G * mass differ from the second evaluation's, so one pass computes both for half the price of
// the prediction alone. The next sub-step takes the prediction only if the inputs it gathers
// are the predicted ones bit for bit: the same inputs through the same kernel give the same
// accelerations.
//
// This thread never waits long for the helper: a share the helper has not taken it computes
// itself, and one that is late it gives up on. The helper writes only into its own buffers here,
// which stay untouched until it has finished.
struct HelperWork {
    // The inputs of the evaluation, copied; written only while no helper task runs. The
    // sources' G * mass after this sub-step's decay are in nextFixedGm.
    std::vector<double> x, y, alive, gm, fixedX, fixedY, fixedGm, nextFixedGm;
    std::vector<int> live;
    int n = 0, liveCount = 0, fixedCount = 0;
    bool predict = false;  // also compute the prediction
    // The helper's share: slots shareBegin .. paddedLength(n), written at their own indices.
    int shareBegin = 0;
    std::atomic<int> shareState{0};
    std::vector<double> shareAx, shareAy, sharePredictedAx, sharePredictedAy;
    // Two sets of predictions, used in turn: the sub-step that takes one still reads it while
    // the next is computed.
    std::array<std::vector<double>, 2> predictedAx, predictedAy;
    int next = 0;            // the set the next prediction goes to
    bool predicted = false;  // a prediction for the coming sub-step is in set 1 - next
    int quietSteps = 0;      // sub-steps left without predicting after a prediction failed
};
// Never destroyed: a helper may still be at work while the process exits.
HelperWork& helper = *new HelperWork;

// States of the helper's share.
constexpr int SHARE_OPEN = 0;
constexpr int SHARE_TAKEN = 1;
constexpr int SHARE_DONE = 2;

// How long this thread waits for a share that the helper is still computing, and for how many
// sub-steps predicting pauses after a prediction failed (it costs half an evaluation).
constexpr int SHARE_PATIENCE_MICROS = 2;
constexpr int QUIET_STEPS = 16;

GravityInput helperInput() {
    const HelperWork& h = helper;
    return inputOf(h.n, h.x.data(), h.y.data(), h.alive.data(), h.gm.data(), h.live.data(),
                   h.liveCount, h.fixedX.data(), h.fixedY.data(), h.fixedGm.data(), h.fixedCount);
}

// Computes the slots [begin, end) of the evaluation, and of the prediction when asked.
void evaluateSlots(const GravityInput& in, bool predict, const double* nextFixedGm, int begin,
                   int end, double* ax, double* ay, double* predictedAx, double* predictedAy) {
    if (predict) {
        accumulateAccelerationsTwiceOf(in, nextFixedGm, begin, end, ax, ay, predictedAx,
                                       predictedAy);
    } else {
        accumulateAccelerationsOf(in, begin, end, ax, ay);
    }
}

void runShare(void* /*context*/, int /*chunk*/, int /*thread*/) {
    HelperWork& h = helper;
    int open = SHARE_OPEN;
    if (h.shareState.compare_exchange_strong(open, SHARE_TAKEN, std::memory_order_acq_rel)) {
        evaluateSlots(helperInput(), h.predict, h.nextFixedGm.data(), h.shareBegin,
                      paddedLength(h.n), h.shareAx.data(), h.shareAy.data(),
                      h.sharePredictedAx.data(), h.sharePredictedAy.data());
        h.shareState.store(SHARE_DONE, std::memory_order_release);
    }
}

// Makes `to` hold the first `count` entries of `from`, writing them only if any differs: the
// helper has the old ones in its cache, and rewriting unchanged values would cost as much as a
// change.
template <typename T>
void copyChanged(std::vector<T>& to, const std::vector<T>& from, std::size_t count) {
    if (to.size() < count)
        to.resize(count);
    if (std::memcmp(to.data(), from.data(), count * sizeof(T)) != 0)
        std::memcpy(to.data(), from.data(), count * sizeof(T));
}

// Copies the inputs of the current evaluation for the helper.
void copyInputs(int n) {
    HelperWork& h = helper;
    const auto padded = static_cast<std::size_t>(paddedLength(n));
    const auto fixed = static_cast<std::size_t>(scratch.fixedCount);
    h.n = n;
    copyChanged(h.x, scratch.x, padded);
    copyChanged(h.y, scratch.y, padded);
    copyChanged(h.alive, scratch.alive, padded);
    copyChanged(h.gm, scratch.gm, padded);
    copyChanged(h.live, scratch.live, static_cast<std::size_t>(scratch.liveCount));
    h.liveCount = scratch.liveCount;
    copyChanged(h.fixedX, scratch.fixedX, fixed);
    copyChanged(h.fixedY, scratch.fixedY, fixed);
    copyChanged(h.fixedGm, scratch.fixedGm, fixed);
    h.fixedCount = scratch.fixedCount;
    for (std::vector<double>* v :
         {&h.shareAx, &h.shareAy, &h.sharePredictedAx, &h.sharePredictedAy, &h.predictedAx[0],
          &h.predictedAy[0], &h.predictedAx[1], &h.predictedAy[1]}) {
        growTo(*v, padded);
    }
}

// The sources' G * mass of the next sub-step as they will be if nothing is captured:
// decayBlackHoles' arithmetic, then gatherSources'. False when a black hole will drop out.
bool predictSources(int bhCount) {
    HelperWork& h = helper;
    growTo(h.nextFixedGm, static_cast<std::size_t>(scratch.fixedCount));
    h.nextFixedGm[0] = scratch.fixedGm[0];
    std::size_t source = 1;
    for (int k = 0; k < bhCount; k++) {
        const BlackHole& bh = blackHoles[k];
        if (!bh.active)
            continue;
        const double mass = bh.mass * 0.99995;
        if (mass < 1)
            return false;
        h.nextFixedGm[source++] = G * mass;
    }
    return true;
}

// Evaluates the current inputs into ax and ay, with `predict` also the next sub-step's first
// evaluation into the next set of predictions; the helper takes the last pieces.
void evaluateWithHelper(int n, bool predict, double* ax, double* ay) {
    HelperWork& h = helper;
    const GravityInput in = currentInput(n);
    copyInputs(n);
    h.predict = predict;
    double* const predictedAx = h.predictedAx[static_cast<std::size_t>(h.next)].data();
    double* const predictedAy = h.predictedAy[static_cast<std::size_t>(h.next)].data();
    // The helper takes three pieces of every seven: it starts a little later than this thread.
    const int pieces = in.paddedCount / SIMD_PAD;
    h.shareBegin = (pieces - pieces * 3 / 7) * SIMD_PAD;
    h.shareState.store(SHARE_OPEN, std::memory_order_relaxed);
    startBackground(runShare, nullptr);

    evaluateSlots(in, predict, h.nextFixedGm.data(), 0, h.shareBegin, ax, ay, predictedAx,
                  predictedAy);
    int open = SHARE_OPEN;
    const bool mine =
        h.shareState.compare_exchange_strong(open, SHARE_TAKEN, std::memory_order_acq_rel);
    bool done = false;
    if (!mine) {
        const auto until =
            std::chrono::steady_clock::now() + std::chrono::microseconds(SHARE_PATIENCE_MICROS);
        while (!(done = h.shareState.load(std::memory_order_acquire) == SHARE_DONE) &&
               std::chrono::steady_clock::now() < until) {
        }
    }
    if (done) {
        const auto from = static_cast<std::ptrdiff_t>(h.shareBegin);
        const auto to = static_cast<std::ptrdiff_t>(in.paddedCount);
        std::copy(h.shareAx.begin() + from, h.shareAx.begin() + to, ax + from);
        std::copy(h.shareAy.begin() + from, h.shareAy.begin() + to, ay + from);
        if (predict) {
            std::copy(h.sharePredictedAx.begin() + from, h.sharePredictedAx.begin() + to,
                      predictedAx + from);
            std::copy(h.sharePredictedAy.begin() + from, h.sharePredictedAy.begin() + to,
                      predictedAy + from);
        }
    } else {
        evaluateSlots(in, predict, h.nextFixedGm.data(), h.shareBegin, in.paddedCount, ax, ay,
                      predictedAx, predictedAy);
    }
    // Ends the task, or takes it back if the helper never started it.
    finishBackground(SHARE_PATIENCE_MICROS);
}

void evaluate(int n, double* ax, double* ay) {
    if (worthThreads() && backgroundFree()) {
        evaluateWithHelper(n, false, ax, ay);
    } else {
        accumulateAccelerations(currentInput(n), ax, ay);
    }
}

bool predictionHolds(int n) {
    const HelperWork& h = helper;
    const auto padded = static_cast<std::size_t>(paddedLength(n)) * sizeof(double);
    const auto fixed = static_cast<std::size_t>(h.fixedCount) * sizeof(double);
    return h.n == n && h.liveCount == scratch.liveCount && h.fixedCount == scratch.fixedCount &&
           std::memcmp(h.x.data(), scratch.x.data(), padded) == 0 &&
           std::memcmp(h.y.data(), scratch.y.data(), padded) == 0 &&
           std::memcmp(h.alive.data(), scratch.alive.data(), padded) == 0 &&
           std::memcmp(h.gm.data(), scratch.gm.data(), padded) == 0 &&
           std::memcmp(h.fixedX.data(), scratch.fixedX.data(), fixed) == 0 &&
           std::memcmp(h.fixedY.data(), scratch.fixedY.data(), fixed) == 0 &&
           std::memcmp(h.nextFixedGm.data(), scratch.fixedGm.data(), fixed) == 0;
}

// The first evaluation of a sub-step: the prediction when it holds, else computed now into
// ownAx and ownAy. Returns where the accelerations are. `mayThread` is false in a frame too
// small for a second thread even with every body alive; it goes straight to the kernel.
std::array<const double*, 2> evaluateFirst(int n, bool mayThread, double* ownAx, double* ownAy) {
    if (!mayThread) {
        accumulateAccelerations(currentInput(n), ownAx, ownAy);
        return {ownAx, ownAy};
    }
    HelperWork& h = helper;
    if (h.predicted) {
        h.predicted = false;
        if (predictionHolds(n)) {
            const auto taken = static_cast<std::size_t>(1 - h.next);
            return {h.predictedAx[taken].data(), h.predictedAy[taken].data()};
        }
        h.quietSteps = QUIET_STEPS;
    } else if (h.quietSteps > 0) {
        h.quietSteps--;
    }
    evaluate(n, ownAx, ownAy);
    return {ownAx, ownAy};
}

// The second evaluation of a sub-step, and unless it is the last of the frame the prediction
// of the next sub-step's first evaluation.
void evaluateSecond(int n, int bhCount, bool lastOfFrame, bool mayThread, double* ax, double* ay) {
    HelperWork& h = helper;
    if (!mayThread || !worthThreads() || !backgroundFree()) {
        accumulateAccelerations(currentInput(n), ax, ay);
        return;
    }
    const bool predict = !lastOfFrame && h.quietSteps == 0 && predictSources(bhCount);
    evaluateWithHelper(n, predict, ax, ay);
    if (predict) {
        h.predicted = true;
        h.next = 1 - h.next;
    }
}

double captureRadius(double mass) {
    return (mass / 500 + 1) * (5 * scale);
}

// Marks the bodies that the first active black hole in range might capture; the holes are the
// sources gatherSources collected at the start of the sub-step (after the Sun), which neither
// move nor change radius before this pass.
int markBodiesNearHoles(int n) {
    const int holeCount = scratch.fixedCount - 1;
    if (holeCount > 0) {
        // Collisions may have moved bodies since the last gather.
        for (int i = 0; i < n; i++) {
            scratch.x[i] = planets[i].x;
            scratch.y[i] = planets[i].y;
        }
        markCaptureCandidates(paddedLength(n), scratch.x.data(), scratch.y.data(),
                              scratch.radius.data(), scratch.fixedX.data() + 1,
                              scratch.fixedY.data() + 1, scratch.holeRadius.data(), holeCount,
                              scratch.near.data());
    }
    return holeCount;
}

bool fellIntoTheSun(const Planet& p, double dist) {
    return dist < sun.radius + p.radius;
}

// The first active black hole in index order that holds the body takes it, and only that one
// grows. True when the body was captured.
bool capturedByABlackHole(Planet& p, int holeCount) {
    for (int h = 0; h < holeCount; h++) {
        BlackHole& bh = blackHoles[scratch.holeIndex[h]];
        const double distBh = std::sqrt((p.x - bh.x) * (p.x - bh.x) + (p.y - bh.y) * (p.y - bh.y));
        if (distBh < bh.radius + p.radius) {
            bh.mass = bh.mass + 0.3 * p.mass;
            bh.radius = captureRadius(bh.mass);
            return true;
        }
    }
    return false;
}

// "Not at most" rather than "greater": a speed that is not a number is lost too, like one that
// is too fast, while exactly 1e6 still survives.
bool tooFast(const Planet& p) {
    const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    return !(speed <= 1000000);
}

// Bodies that fell into the Sun or a black hole, or became too fast, are destroyed. All three
// comparisons are strict: a body exactly at the capture distance or exactly at 1e6 survives.
void captureAndEscape(int n) {
    const int holeCount = markBodiesNearHoles(n);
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
        // A body whose position is no longer a number is lost as well: no test below could ever
        // remove it, and as a source it would go on turning every other body's pull into
        // not-a-number.
        if (fellIntoTheSun(p, dist) || std::isnan(dist)) {
            p.destroyed = true;
            continue;
        }
        if (holeCount > 0 && (holeGrew || scratch.near[i] != 0.0) &&
            capturedByABlackHole(p, holeCount)) {
            p.destroyed = true;
            holeGrew = true;
            continue;  // a captured body is not tested for speed
        }
        if (tooFast(p)) {
            p.destroyed = true;
        }
    }
}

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

void subStep(int n, int bhCount, double dt, bool lastOfFrame, bool mayThread) {
    // Accelerations are evaluated afresh at the start of each sub-step rather than carried over
    // from the previous one: collisions and captures since then have moved or removed bodies.
    // (A prediction of them counts only if its inputs are exactly the ones gathered here.)
    gatherPositions(n);
    gatherSources(bhCount);
    const auto [ax, ay] = evaluateFirst(n, mayThread, scratch.ax.data(), scratch.ay.data());
    double* const axNew = scratch.axNew.data();
    double* const ayNew = scratch.ayNew.data();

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

    evaluateSecond(n, bhCount, lastOfFrame, mayThread, axNew, ayNew);
    for (int m = 0; m < liveCount; m++) {
        const int i = scratch.live[m];
        Planet& p = planets[i];
        p.vx = p.vx + 0.5 * (ax[i] + axNew[i]) * dt;
        p.vy = p.vy + 0.5 * (ay[i] + ayNew[i]) * dt;
    }

    handleCollisions();
    captureAndEscape(n);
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
    // Bodies and black holes only drop out during a frame, so this bounds every sub-step's work.
    const bool mayThread = workerThreads() > 1 && n * (n + bhCount + 1) >= THREADED_TERMS;
    for (int step = 0; step < plan.subSteps; step++) {
        subStep(n, bhCount, plan.subTimeStep, step == plan.subSteps - 1, mayThread);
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
