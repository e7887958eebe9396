// The sub-stepped velocity-Verlet integrator: gravity of the Sun, the active black holes and
// every other living body; captures, the speed cut-off and black-hole decay.
// O(n * (1 + blackHoles + n)) per evaluation; n <= 50, at most 100 active black holes.
#pragma once

#include <vector>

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

// Acceleration of every entry of `planets` at its current position, as the integrator computes
// it (0 for destroyed bodies); ax and ay get one entry per body. For tests and tools.
void computeAccelerations(std::vector<double>& ax, std::vector<double>& ay);
