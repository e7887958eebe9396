// How the integrator's accelerations are computed: structure-of-arrays copies of the bodies and
// the sources, the vector kernels of kernels.cpp, a second thread's share when a frame's work
// pays for it, and the prediction of a sub-step's first evaluation from the previous one's
// second. The integrator (gravity.cpp) says when accelerations are needed; nothing here changes
// a result: the same inputs give the same bits on any number of threads, predicted or not.
#pragma once

#include <vector>

// An evaluation's accelerations: one entry per body slot (index into `planets`), 0 for a
// destroyed body. Valid until the next evaluation.
struct Accelerations {
    const double* ax;
    const double* ay;
};

// Starts a frame of the current world: room for every body and black hole, and the bodies'
// masses and radii, which no sub-step changes. Bodies and black holes may drop out during the
// frame but none is added.
void beginEvaluationFrame();

// The accelerations at the start of a sub-step, of the bodies where they are now and of the
// sources (gatherSources) as they are now.
Accelerations evaluateAtStart();

// The accelerations after every living body has moved, with the sources evaluateAtStart
// gathered. Unless `lastOfFrame`, also predicts the next sub-step's evaluateAtStart.
Accelerations evaluateAfterDrift(bool lastOfFrame);

// The active black holes of the sub-step that might capture a body, for the capture pass:
// near[i] is 0.0 only when none of them can reach body i at its current position (a 1.0 needs
// the exact test); holeIndex[h] is the index in blackHoles of the h-th of them, in index order.
struct CaptureCandidates {
    int holeCount;
    const int* holeIndex;
    const double* near;
};
CaptureCandidates captureCandidates();

// How often the prediction of a sub-step's first evaluation was made, taken (its inputs were
// the predicted ones) and refused (a collision, a capture or a lost body changed them). Counted
// since the start or the last reset; made = taken + refused after every frame.
struct PredictionCounts {
    long long made = 0;
    long long taken = 0;
    long long refused = 0;
};
PredictionCounts predictionCounts();
void resetPredictionCounts();

// Acceleration of every entry of `planets` at its current position, as the integrator computes
// it (0 for destroyed bodies); ax and ay get one entry per body. For tests and tools.
void computeAccelerations(std::vector<double>& ax, std::vector<double>& ay);
