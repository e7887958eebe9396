// Test support for code that runs on several threads: a worker-thread count that is put back
// however a test ends, and the comparison of a run on one thread with the same run on two.
#pragma once

#include <string>
#include <vector>

#include "platform/workers.h"
#include "testing/random_world.h"
#include "world/world.h"

// Limits every pass to `count` worker threads (setWorkerThreads) until it goes out of scope,
// then returns to the default, also when a failed assertion leaves the test early.
class ScopedWorkerThreads {
   public:
    explicit ScopedWorkerThreads(int count) { setWorkerThreads(count); }
    ~ScopedWorkerThreads() { setWorkerThreads(0); }
    ScopedWorkerThreads(const ScopedWorkerThreads&) = delete;
    ScopedWorkerThreads& operator=(const ScopedWorkerThreads&) = delete;
};

// Plays `run` from the current world once on one worker thread and once, from the same start,
// on two; returns where the two ends differ (firstDifference), or "" when they are the same bit
// for bit. Leaves the world as the run on two threads ended it.
template <typename Run>
std::string oneThreadAgainstTwo(Run run) {
    const std::vector<Planet> startBodies = planets;
    const std::vector<BlackHole> startHoles = blackHoles;
    {
        const ScopedWorkerThreads one(1);
        run();
    }
    const std::vector<Planet> oneBodies = planets;
    const std::vector<BlackHole> oneHoles = blackHoles;
    planets = startBodies;
    blackHoles = startHoles;
    {
        const ScopedWorkerThreads two(2);
        run();
    }
    return firstDifference(oneBodies, oneHoles);
}
