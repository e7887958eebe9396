// The evaluation of the integrator's accelerations over the copies gathering.cpp makes of the
// world: the prediction of the next sub-step's first evaluation, the same on one thread as on
// two, then the helper thread's share of an evaluation, then the two put together. Every body
// slot's sum runs over the same sources in the same order whichever thread computes it, so the
// results never depend on the threads.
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
    // False in a frame too small for predicting, or for a second thread, even with every body
    // alive.
    bool mayPredict = false;
    bool mayThread = false;
};
Scratch scratch;

// Below this many attraction terms per evaluation (living bodies times their sources) one thread
// is faster: handing work to another thread costs about a microsecond, a term about a
// nanosecond.
constexpr int THREADED_TERMS = 2000;
// Below this many the prediction is not worth its bookkeeping: it copies and compares every
// body's and source's inputs once a sub-step, a few nanoseconds for each, to save the terms of
// a whole evaluation.
constexpr int PREDICTED_TERMS = 64;

GravityInput currentInput() {
    return kernelInput(gatheredBodies(), gatheredSources());
}

// --- The prediction ----------------------------------------------------------------------------
//
// With the second evaluation of a sub-step the next sub-step's first evaluation is predicted:
// its inputs will be the positions just moved to and the sources after this sub-step's decay,
// as long as nothing collides and nothing is captured. Only the sources' G * mass differ from
// the second evaluation's, so one pass of the kernel computes both for little more than the
// second evaluation alone. The next sub-step takes the prediction only if the inputs it
// gathers are the predicted ones bit for bit: the same inputs through the same kernel give the
// same accelerations. Which thread computes which slots makes no difference to that.

struct Prediction {
    // The inputs the prediction was made for: the bodies of the second evaluation, and the
    // sources as this sub-step's decay leaves them.
    Bodies bodies;
    Sources sources;
    // Two sets of predictions, used in turn: the sub-step that takes one still reads it while
    // the next is computed.
    std::array<std::vector<double>, 2> ax, ay;
    int next = 0;        // the set the next prediction goes to
    bool ready = false;  // a prediction for the coming sub-step is in set 1 - next
    int quietSteps = 0;  // sub-steps left without predicting after a prediction failed
    PredictionCounts counts;
};
Prediction prediction;

// For how many sub-steps predicting pauses after a prediction failed: a failed one costs the
// fixed sources' terms once more.
constexpr int QUIET_STEPS = 16;

// Where an evaluation that also predicts puts the prediction: the fixed sources' G * mass to
// predict with, and the accelerations, written at the slots' own indices.
struct PredictionTarget {
    const double* gm;
    double* ax;
    double* ay;
};

// Whether the coming second evaluation also predicts; if so, gathers the predicted sources and
// says where the prediction goes. Not for the last sub-step of a frame, not while paused, and
// not when this sub-step's decay takes a black hole out.
bool beginPrediction(bool lastOfFrame, PredictionTarget& target) {
    Prediction& p = prediction;
    if (lastOfFrame || p.quietSteps > 0 || !gatherSourcesAfterDecay(p.sources))
        return false;
    const auto set = static_cast<std::size_t>(p.next);
    target = {p.sources.gm.data(), p.ax[set].data(), p.ay[set].data()};
    return true;
}

// After the evaluation that predicted: keeps the bodies it was made for.
void endPrediction() {
    Prediction& p = prediction;
    copyInputs(p.bodies, gatheredBodies());
    p.counts.made++;
    p.ready = true;
    p.next = 1 - p.next;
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

// At the start of a sub-step, with its inputs just gathered: the prediction made for it, when
// there is one and those inputs are the ones it was made for.
bool takePrediction(Accelerations& taken) {
    Prediction& p = prediction;
    if (!p.ready) {
        if (p.quietSteps > 0)
            p.quietSteps--;
        return false;
    }
    p.ready = false;
    if (!sameInputs(p.bodies, gatheredBodies()) || !sameInputs(p.sources, gatheredSources())) {
        p.counts.refused++;
        p.quietSteps = QUIET_STEPS;
        return false;
    }
    p.counts.taken++;
    const auto set = static_cast<std::size_t>(1 - p.next);
    taken = {p.ax[set].data(), p.ay[set].data()};
#ifdef QUILLMERE_VALIDATE
    checkTakenPrediction(taken.ax, taken.ay);
#endif
    return true;
}

// Computes the slots [begin, end) of the evaluation, and of the prediction when there is one.
void evaluateSlots(const GravityInput& in, const PredictionTarget* predict, int begin, int end,
                   double* ax, double* ay) {
    if (predict != nullptr) {
        accumulateAccelerationsTwiceOf(in, predict->gm, begin, end, ax, ay, predict->ax,
                                       predict->ay);
    } else {
        accumulateAccelerationsOf(in, begin, end, ax, ay);
    }
}

// --- The helper thread -------------------------------------------------------------------------
//
// With a second thread, a helper computes a share of each evaluation, and of the prediction
// made with it: the last pieces of SIMD_PAD body slots.
//
// This thread never waits long for the helper: a share the helper has not started it takes back
// and computes itself, and one that is late it gives up on. The helper reads only its own copies
// of the inputs and writes only into its own buffers, and none of them changes until it has
// finished (backgroundFree); a sub-step it is late for goes on alone.

bool worthThreads() {
    const int live = gatheredBodies().liveCount;
    return workerThreads() > 1 && live * (gatheredSources().count + live) >= THREADED_TERMS;
}

struct HelperShare {
    // The inputs of the evaluation, copied, and the sources' G * mass to predict with.
    Bodies bodies;
    Sources sources;
    std::vector<double> predictedGm;
    bool predict = false;  // also compute the prediction
    // The helper's share: slots shareBegin .. paddedLength(n), written at their own indices.
    int shareBegin = 0;
    std::vector<double> shareAx, shareAy, sharePredictedAx, sharePredictedAy;
};
// Never destroyed: a helper may still be at work while the process exits.
HelperShare& share = *new HelperShare;

// How long this thread waits for a share that the helper is still computing.
constexpr int SHARE_PATIENCE_MICROS = 2;

void runShare(void* /*context*/, int /*chunk*/, int /*thread*/) {
    HelperShare& h = share;
    const PredictionTarget target{h.predictedGm.data(), h.sharePredictedAx.data(),
                                  h.sharePredictedAy.data()};
    evaluateSlots(kernelInput(h.bodies, h.sources), h.predict ? &target : nullptr, h.shareBegin,
                  paddedLength(h.bodies.n), h.shareAx.data(), h.shareAy.data());
}

// Copies the inputs of the current evaluation, and of the prediction, for the helper.
void copyForHelper(const PredictionTarget* predict) {
    HelperShare& h = share;
    copyInputs(h.bodies, gatheredBodies());
    copyInputs(h.sources, gatheredSources());
    h.predict = predict != nullptr;
    if (predict != nullptr) {
        const auto count = static_cast<std::size_t>(gatheredSources().count);
        growTo(h.predictedGm, count);
        std::copy(predict->gm, predict->gm + count, h.predictedGm.begin());
    }
    const auto padded = static_cast<std::size_t>(paddedLength(gatheredBodies().n));
    for (std::vector<double>* v :
         {&h.shareAx, &h.shareAy, &h.sharePredictedAx, &h.sharePredictedAy}) {
        growTo(*v, padded);
    }
}

// Evaluates the current inputs into ax and ay, and the prediction when there is one; the
// helper takes the last pieces.
void evaluateWithHelper(const PredictionTarget* predict, double* ax, double* ay) {
    HelperShare& h = share;
    const GravityInput in = currentInput();
    copyForHelper(predict);
    // The helper takes three pieces of every seven: it starts a little later than this thread.
    const int pieces = in.paddedCount / SIMD_PAD;
    h.shareBegin = (pieces - pieces * 3 / 7) * SIMD_PAD;
    startBackground(runShare, nullptr);

    evaluateSlots(in, predict, 0, h.shareBegin, ax, ay);
    if (finishBackground(SHARE_PATIENCE_MICROS)) {
        const auto from = static_cast<std::ptrdiff_t>(h.shareBegin);
        const auto to = static_cast<std::ptrdiff_t>(in.paddedCount);
        std::copy(h.shareAx.begin() + from, h.shareAx.begin() + to, ax + from);
        std::copy(h.shareAy.begin() + from, h.shareAy.begin() + to, ay + from);
        if (predict != nullptr) {
            std::copy(h.sharePredictedAx.begin() + from, h.sharePredictedAx.begin() + to,
                      predict->ax + from);
            std::copy(h.sharePredictedAy.begin() + from, h.sharePredictedAy.begin() + to,
                      predict->ay + from);
        }
    } else {
        // Not started (taken back), or late: this thread computes the share itself.
        evaluateSlots(in, predict, h.shareBegin, in.paddedCount, ax, ay);
    }
}

// --- Both together ------------------------------------------------------------------------------

// Evaluates the current inputs into ax and ay, and the prediction when there is one: with the
// helper when the frame is worth it and the helper is free, otherwise on this thread alone.
void evaluate(const PredictionTarget* predict, double* ax, double* ay) {
    if (scratch.mayThread && worthThreads() && backgroundFree()) {
        evaluateWithHelper(predict, ax, ay);
    } else {
        evaluateSlots(currentInput(), predict, 0, paddedLength(gatheredBodies().n), ax, ay);
    }
}

}  // namespace

void beginEvaluationFrame() {
    const int n = static_cast<int>(planets.size());
    const int bhCount = static_cast<int>(blackHoles.size());
    beginGathering(n, bhCount);
    const auto padded = static_cast<std::size_t>(paddedLength(n));
    for (std::vector<double>* v :
         {&scratch.ax, &scratch.ay, &scratch.axNew, &scratch.ayNew, &prediction.ax[0],
          &prediction.ay[0], &prediction.ax[1], &prediction.ay[1]}) {
        growTo(*v, padded);
    }
    // Bodies and black holes only drop out during a frame, so this bounds every sub-step's work.
    const int terms = n * (n + bhCount + 1);
    scratch.mayPredict = terms >= PREDICTED_TERMS;
    scratch.mayThread = workerThreads() > 1 && terms >= THREADED_TERMS;
}

Accelerations evaluateAtStart() {
    gatherPositions();
    gatherCurrentSources();
    Accelerations taken;
    if (scratch.mayPredict && takePrediction(taken))
        return taken;
    evaluate(nullptr, scratch.ax.data(), scratch.ay.data());
    return {scratch.ax.data(), scratch.ay.data()};
}

Accelerations evaluateAfterDrift(bool lastOfFrame) {
    // Only the positions changed since evaluateAtStart; the same bodies are alive.
    gatherPositions();
    double* const ax = scratch.axNew.data();
    double* const ay = scratch.ayNew.data();
    PredictionTarget target{};
    const bool predict = scratch.mayPredict && beginPrediction(lastOfFrame, target);
    evaluate(predict ? &target : nullptr, ax, ay);
    if (predict)
        endPrediction();
    return {ax, ay};
}

PredictionCounts predictionCounts() {
    return prediction.counts;
}

void resetPredictionCounts() {
    prediction.counts = {};
}

void computeAccelerations(std::vector<double>& ax, std::vector<double>& ay) {
    beginEvaluationFrame();
    gatherPositions();
    gatherCurrentSources();
    evaluate(nullptr, scratch.ax.data(), scratch.ay.data());
    const auto n = static_cast<std::ptrdiff_t>(gatheredBodies().n);
    ax.assign(scratch.ax.begin(), scratch.ax.begin() + n);
    ay.assign(scratch.ay.begin(), scratch.ay.begin() + n);
}
