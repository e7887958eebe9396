// How the integrator's accelerations are computed: the vector kernels of kernels.cpp over the
// copies of the bodies and the sources that gathering.cpp makes, a second thread's share when a
// frame's work pays for it, and the prediction of a sub-step's first evaluation from the
// previous one's second. The integrator (gravity.cpp) says when accelerations are needed;
// nothing here changes a result: the same inputs give the same bits on any number of threads,
// predicted or not.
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
