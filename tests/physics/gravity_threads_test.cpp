// The integrator on several threads against itself on one: every bit of every body and black
// hole must be the same, since each body's sum runs in the same order on whichever thread.
#include <gtest/gtest.h>

#include <random>
#include <thread>
#include <vector>

#include "fixtures.h"
#include "physics/gravity.h"
#include "physics/random_world.h"
#include "platform/workers.h"

namespace {

class GravityThreadsTest : public WorldTest {
   protected:
    void TearDown() override {
        setWorkerThreads(0);
        WorldTest::TearDown();
    }
};

TEST_F(GravityThreadsTest, ThreadedFramesMatchOneThreadBitForBit) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the integrator never uses a second thread";
    const double timeScales[] = {0.01, 1, 50};
    std::mt19937_64 rng(424242);
    for (int world = 0; world < 60; world++) {
        G = (world % 2 == 0) ? 100 : 1e5;
        timeScale = timeScales[world % 3];
        // Mostly worlds large enough to be spread over the threads, and some too small for it.
        if (world % 5 == 0) {
            makeRandomWorld(rng, 8, 120);
        } else {
            do {
                makeRandomWorld(rng, 50, 120);
            } while (planets.size() < 40 || blackHoles.size() < 60);
        }
        const std::vector<Planet> startBodies = planets;
        const std::vector<BlackHole> startHoles = blackHoles;

        setWorkerThreads(1);
        computeGravityAndUpdate();
        computeGravityAndUpdate();
        const std::vector<Planet> oneBodies = planets;
        const std::vector<BlackHole> oneHoles = blackHoles;

        planets = startBodies;
        blackHoles = startHoles;
        setWorkerThreads(2);
        computeGravityAndUpdate();
        computeGravityAndUpdate();
        ASSERT_EQ(firstDifference(oneBodies, oneHoles), "") << "world " << world;
    }
}

}  // namespace
