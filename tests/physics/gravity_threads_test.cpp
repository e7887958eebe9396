// The integrator on several threads against itself on one: every bit of every body and black
// hole must be the same, since each body's sum runs in the same order on whichever thread.
#include <gtest/gtest.h>

#include <bit>
#include <cmath>
#include <cstdint>
#include <random>
#include <thread>
#include <vector>

#include "physics/gravity.h"
#include "platform/workers.h"
#include "testing/random_world.h"
#include "testing/world_fixture.h"

namespace {

class GravityThreadsTest : public WorldTest {
   protected:
    void TearDown() override {
        setWorkerThreads(0);
        WorldTest::TearDown();
    }
};

// Forty-eight bodies on four rings and a hundred black holes between them, all on circular
// orbits (forty-eight fill every slot of the padded arrays, so a slot lost at the end shows),
// so that in most sub-steps nothing meets anything and the next sub-step's inputs are the
// predicted ones; and three events in the middle of the run of `frames` frames at the current
// time scale that spoil a prediction: a black hole that drops out, a fast body that a black
// hole captures, two bodies that collide.
void buildMostlyCalmWorld(int frames) {
    planets.clear();
    blackHoles.clear();
    const double twoPi = 6.283185307179586;
    for (int ring = 0; ring < 5; ring++) {
        const double r = 40 + 20 * ring;
        const double v = std::sqrt(sun.mass * G / r);
        for (int k = 0; k < 12 && ring < 4; k++) {
            const double a = twoPi * k / 12;
            planets.push_back(makeBody(sun.x + std::cos(a) * r, sun.y + std::sin(a) * r,
                                       -std::sin(a) * v, std::cos(a) * v, 1.5, 100));
        }
        for (int k = 0; k < 20; k++) {
            const double a = twoPi * (k + 0.5) / 20;
            blackHoles.push_back(
                makeBlackHole(sun.x + std::cos(a) * (r + 10), sun.y + std::sin(a) * (r + 10)));
        }
    }
    const SubStepPlan plan = planSubSteps();
    const double halfway = frames / 2 + 0.5;  // frames, to the middle of one
    blackHoles[7].mass = std::pow(1 / 0.99995, halfway * plan.subSteps);
    // Straight at black hole 30, and two at each other; the discs touch halfway.
    const double speed = 3e5;
    const double travel = halfway * plan.currentTimeStep * speed;
    const BlackHole& target = blackHoles[30];
    planets[3] = makeBody(target.x - 3 - travel, target.y, speed, 0, 1.5, 100);
    planets[40] = makeBody(sun.x - 150, sun.y - 160, speed, 0, 1.5, 100);
    planets[41] = makeBody(sun.x - 147 + 2 * travel, sun.y - 160, -speed, 0, 1.5, 100);
}

// Frames with and without the prediction of the next sub-step: taken when it holds, thrown
// away when a black hole drops out, a body is captured or two collide.
TEST_F(GravityThreadsTest, PredictedSubStepsMatchOneThreadBitForBit) {
    if (std::thread::hardware_concurrency() < 2)
        GTEST_SKIP() << "one core: the integrator never uses a second thread";
    for (const double scale : {0.01, 0.1, 1.0}) {
        SCOPED_TRACE(testing::Message() << "time scale " << scale);
        timeScale = scale;
        buildMostlyCalmWorld(12);
        const std::vector<Planet> startBodies = planets;
        const std::vector<BlackHole> startHoles = blackHoles;
        setWorkerThreads(1);
        for (int frame = 0; frame < 12; frame++) computeGravityAndUpdate();
        const std::vector<Planet> oneBodies = planets;
        const std::vector<BlackHole> oneHoles = blackHoles;
        ASSERT_FALSE(oneHoles[7].active);
        ASSERT_TRUE(oneBodies[3].destroyed) << "captured";
        ASSERT_NE(std::bit_cast<std::uint64_t>(oneBodies[40].vx),
                  std::bit_cast<std::uint64_t>(startBodies[40].vx))
            << "collided";

        planets = startBodies;
        blackHoles = startHoles;
        setWorkerThreads(2);
        for (int frame = 0; frame < 12; frame++) computeGravityAndUpdate();
        ASSERT_EQ(firstDifference(oneBodies, oneHoles), "");
    }
}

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
