// The sub-stepped velocity-Verlet integrator: gravity of the Sun, the active black holes and
// every other living body; captures, the speed cut-off and black-hole decay.
// O(n * (1 + blackHoles + n)) per evaluation; n <= 50, at most 100 active black holes.
#pragma once

// Advances the world by one frame of simulated time (timeStep * timeScale, clamped), in 1 to
// MAX_SUB_STEPS sub-steps; calls handleCollisions once per sub-step. The rules it follows are
// in rules.h.
void computeGravityAndUpdate();

// Sub-step plan of one frame for the current timeStep and timeScale.
struct SubStepPlan {
    double currentTimeStep;
    int subSteps;
    double subTimeStep;
};
SubStepPlan planSubSteps();
