// The evaluation of the integrator's accelerations over the copies gathering.cpp makes of the
// world, the helper thread's share of an evaluation and the prediction of the next sub-step's
// first evaluation. Every body slot's sum runs over the same sources in the same order whichever
// thread computes it, so the results never depend on the threads.
#include "physics/accelerations.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "physics/gathering.h"
#include "physics/kernels.h"
#include "platform/workers.h"
#include "world/world.h"

namespace {

// Calls each(to, from, entries) for every array of the kernels' inputs: the one list that
// copying for the helper and checking a prediction both go through, so they cannot disagree.
template <typename Each>
void forEachArray(Bodies& to, const Bodies& from, Each each) {
    const auto padded = static_cast<std::size_t>(paddedLength(from.n));
    each(to.x, from.x, padded);
    each(to.y, from.y, padded);
    each(to.alive, from.alive, padded);
    each(to.gm, from.gm, padded);
    each(to.live, from.live, static_cast<std::size_t>(from.liveCount));
}
template <typename Each>
void forEachArray(Sources& to, const Sources& from, Each each) {
    const auto count = static_cast<std::size_t>(from.count);
    each(to.x, from.x, count);
    each(to.y, from.y, count);
    each(to.gm, from.gm, count);
}

bool sameCounts(const Bodies& a, const Bodies& b) {
    return a.n == b.n && a.liveCount == b.liveCount;
}
bool sameCounts(const Sources& a, const Sources& b) {
    return a.count == b.count;
}
void copyCounts(Bodies& to, const Bodies& from) {
    to.n = from.n;
    to.liveCount = from.liveCount;
}
void copyCounts(Sources& to, const Sources& from) {
    to.count = from.count;
}

// True when `b` holds the inputs `a` holds, bit for bit.
template <typename Inputs>
bool sameInputs(Inputs& a, const Inputs& b) {
    if (!sameCounts(a, b))
        return false;
    bool same = true;
    forEachArray(a, b, [&same](const auto& to, const auto& from, std::size_t count) {
        same = same && std::memcmp(to.data(), from.data(), count * sizeof(from[0])) == 0;
    });
    return same;
}

// Makes `to` hold the inputs `from` holds, writing an array only if any entry differs: the
// helper has the old ones in its cache, and rewriting unchanged values would cost as much as a
// change.
template <typename Inputs>
void copyInputs(Inputs& to, const Inputs& from) {
    copyCounts(to, from);
    forEachArray(to, from, [](auto& a, const auto& b, std::size_t count) {
        growTo(a, count);
        if (std::memcmp(a.data(), b.data(), count * sizeof(b[0])) != 0)
            std::memcpy(a.data(), b.data(), count * sizeof(b[0]));
    });
}

GravityInput kernelInput(const Bodies& b, const Sources& s) {
    GravityInput in;
    in.paddedCount = paddedLength(b.n);
    in.x = b.x.data();
    in.y = b.y.data();
    in.alive = b.alive.data();
    in.gm = b.gm.data();
    in.live = b.live.data();
    in.liveCount = b.liveCount;
    in.fixedX = s.x.data();
    in.fixedY = s.y.data();
    in.fixedGm = s.gm.data();
    in.fixedCount = s.count;
    return in;
}

// This thread's accelerations, kept between calls and grown only when the world grows, so that
// a frame allocates nothing in steady state.
struct Scratch {
    std::vector<double> ax, ay, axNew, ayNew;
    // False in a frame too small for a second thread even with every body alive.
    bool mayThread = false;
};
Scratch scratch;

// Below this many attraction terms per evaluation (living bodies times their sources) one thread
// is faster: handing work to another thread costs about a microsecond, a term about a
// nanosecond.
constexpr int THREADED_TERMS = 2000;

GravityInput currentInput() {
    return kernelInput(gatheredBodies(), gatheredSources());
}

bool worthThreads() {
    const int live = gatheredBodies().liveCount;
    return workerThreads() > 1 && live * (gatheredSources().count + live) >= THREADED_TERMS;
}

// With a second thread, a helper computes a share of each evaluation: the last pieces of
// SIMD_PAD body slots.
//
// With the second evaluation of a sub-step both threads also predict the first evaluation of
// the next one: its inputs will be the positions just moved to and the sources after this
// sub-step's decay, as long as nothing collides and nothing is captured. Only the sources'
// G * mass differ from the second evaluation's, so one pass computes both for half the price of
// the prediction alone. The next sub-step takes the prediction only if the inputs it gathers
// are the predicted ones bit for bit: the same inputs through the same kernel give the same
// accelerations.
//
// This thread never waits long for the helper: a share the helper has not started it takes back
// and computes itself, and one that is late it gives up on. The helper writes only into its own
// buffers, and nothing it reads changes until it has finished (backgroundFree).
struct HelperShare {
    // The inputs of the evaluation, copied, and the sources as the prediction expects them.
    Bodies bodies;
    Sources sources, predictedSources;
    bool predict = false;  // also compute the prediction
    // The helper's share: slots shareBegin .. paddedLength(n), written at their own indices.
    int shareBegin = 0;
    std::vector<double> shareAx, shareAy, sharePredictedAx, sharePredictedAy;
    // Two sets of predictions, used in turn: the sub-step that takes one still reads it while
    // the next is computed.
    std::array<std::vector<double>, 2> predictedAx, predictedAy;
    int next = 0;            // the set the next prediction goes to
    bool predicted = false;  // a prediction for the coming sub-step is in set 1 - next
    int quietSteps = 0;      // sub-steps left without predicting after a prediction failed
    PredictionCounts counts;
};
// Never destroyed: a helper may still be at work while the process exits.
HelperShare& share = *new HelperShare;

// How long this thread waits for a share that the helper is still computing, and for how many
// sub-steps predicting pauses after a prediction failed (it costs half an evaluation).
constexpr int SHARE_PATIENCE_MICROS = 2;
constexpr int QUIET_STEPS = 16;

// Computes the slots [begin, end) of the evaluation, and of the prediction when asked.
void evaluateSlots(const GravityInput& in, bool predict, const double* predictedGm, int begin,
                   int end, double* ax, double* ay, double* predictedAx, double* predictedAy) {
    if (predict) {
        accumulateAccelerationsTwiceOf(in, predictedGm, begin, end, ax, ay, predictedAx,
                                       predictedAy);
    } else {
        accumulateAccelerationsOf(in, begin, end, ax, ay);
    }
}

void runShare(void* /*context*/, int /*chunk*/, int /*thread*/) {
    HelperShare& h = share;
    evaluateSlots(kernelInput(h.bodies, h.sources), h.predict, h.predictedSources.gm.data(),
                  h.shareBegin, paddedLength(h.bodies.n), h.shareAx.data(), h.shareAy.data(),
                  h.sharePredictedAx.data(), h.sharePredictedAy.data());
}

// Copies the inputs of the current evaluation for the helper.
void copyForHelper() {
    HelperShare& h = share;
    copyInputs(h.bodies, gatheredBodies());
    copyInputs(h.sources, gatheredSources());
    const auto padded = static_cast<std::size_t>(paddedLength(gatheredBodies().n));
    for (std::vector<double>* v :
         {&h.shareAx, &h.shareAy, &h.sharePredictedAx, &h.sharePredictedAy, &h.predictedAx[0],
          &h.predictedAy[0], &h.predictedAx[1], &h.predictedAy[1]}) {
        growTo(*v, padded);
    }
}

// Evaluates the current inputs into ax and ay, with `predict` also the next sub-step's first
// evaluation into the next set of predictions; the helper takes the last pieces.
void evaluateWithHelper(bool predict, double* ax, double* ay) {
    HelperShare& h = share;
    const GravityInput in = currentInput();
    copyForHelper();
    h.predict = predict;
    double* const predictedAx = h.predictedAx[static_cast<std::size_t>(h.next)].data();
    double* const predictedAy = h.predictedAy[static_cast<std::size_t>(h.next)].data();
    const double* const predictedGm = h.predictedSources.gm.data();
    // The helper takes three pieces of every seven: it starts a little later than this thread.
    const int pieces = in.paddedCount / SIMD_PAD;
    h.shareBegin = (pieces - pieces * 3 / 7) * SIMD_PAD;
    startBackground(runShare, nullptr);

    evaluateSlots(in, predict, predictedGm, 0, h.shareBegin, ax, ay, predictedAx, predictedAy);
    if (finishBackground(SHARE_PATIENCE_MICROS)) {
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
        // Not started (taken back), or late: this thread computes the share itself.
        evaluateSlots(in, predict, predictedGm, h.shareBegin, in.paddedCount, ax, ay, predictedAx,
                      predictedAy);
    }
}

void evaluate(double* ax, double* ay) {
    if (worthThreads() && backgroundFree()) {
        evaluateWithHelper(false, ax, ay);
    } else {
        accumulateAccelerations(currentInput(), ax, ay);
    }
}

// True when the inputs just gathered are the ones the prediction was made for.
bool predictionHolds() {
    return sameInputs(share.bodies, gatheredBodies()) &&
           sameInputs(share.predictedSources, gatheredSources());
}

#ifdef QUILLMERE_VALIDATE
// Validating builds compute a taken prediction afresh: it must be the same, bit for bit (a
// not-a-number only as such, its payload may differ).
void checkTakenPrediction(const double* ax, const double* ay) {
    const int padded = paddedLength(gatheredBodies().n);
    accumulateAccelerations(currentInput(), scratch.ax.data(), scratch.ay.data());
    const auto same = [](double a, double b) {
        return std::memcmp(&a, &b, sizeof a) == 0 || (std::isnan(a) && std::isnan(b));
    };
    for (int i = 0; i < padded; i++) {
        if (!same(ax[i], scratch.ax[i]) || !same(ay[i], scratch.ay[i])) {
            std::fprintf(stderr, "quillmere: a taken prediction differs at body slot %d\n", i);
            std::abort();
        }
    }
}
#endif

}  // namespace

void beginEvaluationFrame() {
    const int n = static_cast<int>(planets.size());
    const int bhCount = static_cast<int>(blackHoles.size());
    beginGathering(n, bhCount);
    const auto padded = static_cast<std::size_t>(paddedLength(n));
    for (std::vector<double>* v : {&scratch.ax, &scratch.ay, &scratch.axNew, &scratch.ayNew}) {
        growTo(*v, padded);
    }
    // Bodies and black holes only drop out during a frame, so this bounds every sub-step's work.
    scratch.mayThread = workerThreads() > 1 && n * (n + bhCount + 1) >= THREADED_TERMS;
}

Accelerations evaluateAtStart() {
    gatherPositions();
    gatherCurrentSources();
    double* const ownAx = scratch.ax.data();
    double* const ownAy = scratch.ay.data();
    if (!scratch.mayThread) {
        accumulateAccelerations(currentInput(), ownAx, ownAy);
        return {ownAx, ownAy};
    }
    HelperShare& h = share;
    if (h.predicted) {
        h.predicted = false;
        if (predictionHolds()) {
            h.counts.taken++;
            const auto taken = static_cast<std::size_t>(1 - h.next);
            const Accelerations predicted{h.predictedAx[taken].data(), h.predictedAy[taken].data()};
#ifdef QUILLMERE_VALIDATE
            checkTakenPrediction(predicted.ax, predicted.ay);
#endif
            return predicted;
        }
        h.counts.refused++;
        h.quietSteps = QUIET_STEPS;
    } else if (h.quietSteps > 0) {
        h.quietSteps--;
    }
    evaluate(ownAx, ownAy);
    return {ownAx, ownAy};
}

Accelerations evaluateAfterDrift(bool lastOfFrame) {
    // Only the positions changed since evaluateAtStart; the same bodies are alive.
    gatherPositions();
    double* const ax = scratch.axNew.data();
    double* const ay = scratch.ayNew.data();
    HelperShare& h = share;
    if (!scratch.mayThread || !worthThreads() || !backgroundFree()) {
        accumulateAccelerations(currentInput(), ax, ay);
        return {ax, ay};
    }
    const bool predict =
        !lastOfFrame && h.quietSteps == 0 && gatherSourcesAfterDecay(h.predictedSources);
    evaluateWithHelper(predict, ax, ay);
    if (predict) {
        h.counts.made++;
        h.predicted = true;
        h.next = 1 - h.next;
    }
    return {ax, ay};
}

PredictionCounts predictionCounts() {
    return share.counts;
}

void resetPredictionCounts() {
    share.counts = {};
}

void computeAccelerations(std::vector<double>& ax, std::vector<double>& ay) {
    beginEvaluationFrame();
    gatherPositions();
    gatherCurrentSources();
    evaluate(scratch.ax.data(), scratch.ay.data());
    const auto n = static_cast<std::ptrdiff_t>(gatheredBodies().n);
    ax.assign(scratch.ax.begin(), scratch.ax.begin() + n);
    ay.assign(scratch.ay.begin(), scratch.ay.begin() + n);
}
