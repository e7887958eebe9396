// The sub-stepped velocity-Verlet integrator: gravity of the Sun, the active black holes and
// every other living body; captures, the speed cut-off and black-hole decay.
// O(n * (1 + blackHoles + n)) per evaluation; n <= 50, at most 100 active black holes.
#pragma once

#include "world/world.h"

// Advances the world by one frame of simulated time (timeStep * timeScale, clamped), in 1 to
// 800 sub-steps; calls handleCollisions once per sub-step.
void computeGravityAndUpdate();

// Sub-step plan of one frame for the current timeStep and timeScale.
struct SubStepPlan {
    double currentTimeStep;
    int subSteps;
    double subTimeStep;
};
SubStepPlan planSubSteps();

// The rules below are the integrator's own; the evaluation (accelerations.cpp) calls them too
// when it predicts a sub-step, so each is written here once.

// A black hole's mass after one sub-step's decay.
inline double massAfterDecay(double mass) {
    return mass * 0.99995;
}
// A black hole whose mass has decayed below 1 goes out for good.
inline bool decayedAway(double mass) {
    return mass < 1;
}

// The sources whose pull every body feels, in the order their pulls are summed: the Sun, then
// every active black hole in index order. Calls source(x, y, mass, hole) for each, `hole` being
// the index in blackHoles, or -1 for the Sun. With `afterDecay`, a black hole's mass is the one
// this sub-step's decay will leave it; false, after the sources before it, when that decay
// would take a black hole out.
template <typename Source>
bool gatherSources(bool afterDecay, Source source) {
    source(sun.x, sun.y, sun.mass, -1);
    const int bhCount = static_cast<int>(blackHoles.size());
    for (int k = 0; k < bhCount; k++) {
        const BlackHole& bh = blackHoles[k];
        if (!bh.active) {
            continue;
        }
        const double mass = afterDecay ? massAfterDecay(bh.mass) : bh.mass;
        if (afterDecay && decayedAway(mass)) {
            return false;
        }
        source(bh.x, bh.y, mass, k);
    }
    return true;
}
