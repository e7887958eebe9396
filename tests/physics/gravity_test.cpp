// The gravity integrator: sub-step plan, captures, the speed cut-off and black-hole decay.
#include "physics/gravity.h"

#include <cmath>
#include <cstdint>
#include <limits>
#include <vector>

#include "physics/accelerations.h"
#include "physics/trails.h"
#include "testing/bits.h"
#include "testing/world_fixture.h"

namespace {

using GravityTest = WorldTest;

double below(double v) {
    return std::nextafter(v, -std::numeric_limits<double>::infinity());
}
double above(double v) {
    return std::nextafter(v, std::numeric_limits<double>::infinity());
}

TEST_F(GravityTest, SubStepPlanFollowsTimeScale) {
    struct Case {
        double timeScale;
        double currentTimeStep;
        int subSteps;
        double subTimeStep;
    };
    const Case cases[] = {
        {0.01, 1.0000000000000002e-06, 800, 1.25e-9},  // just above the floor, not clamped
        {0.025, 2.5e-06, 800, 3.125e-9},               // exactly 800, no clamp needed
        {0.1, 1e-05, 200, 5e-8},
        {1, 0.0001, 20, 5e-6},
        {1.02, 0.000102, 19, 0.000102 / 19},  // 19.6 truncates
        {5, 0.0005, 4, 0.000125},
        {10, 0.001, 2, 0.0005},
        {10.2, 0.00102, 1, 0.00102},
        {50, 0.005, 1, 0.005},  // 0.4 sub-steps, raised to one
        {200, 0.02, 1, 0.02},   // at the cap, unchanged
        {10000, 0.02, 1, 0.02},
    };
    for (const Case& c : cases) {
        timeScale = c.timeScale;
        const SubStepPlan plan = planSubSteps();
        EXPECT_DOUBLE_EQ(plan.currentTimeStep, c.currentTimeStep) << c.timeScale;
        EXPECT_EQ(plan.subSteps, c.subSteps) << c.timeScale;
        EXPECT_DOUBLE_EQ(plan.subTimeStep, c.subTimeStep) << c.timeScale;
    }
    timeScale = 0.01;
    EXPECT_GT(planSubSteps().currentTimeStep, 1e-6);
    timeScale = 200;
    EXPECT_EQ(planSubSteps().currentTimeStep, 0.02);
}

// The decay runs once per sub-step and needs no bodies, so the mass left after one frame in an
// empty system counts the sub-steps that frame ran.
TEST_F(GravityTest, EmptySystemStillDecaysOncePerSubStep) {
    const struct {
        double timeScale;
        int subSteps;
    } cases[] = {{50, 1}, {1, 20}, {0.01, 800}};
    for (const auto& c : cases) {
        timeScale = c.timeScale;
        blackHoles = {makeBlackHole(100, 100, 2000)};
        computeGravityAndUpdate();
        double expected = 2000;
        for (int k = 0; k < c.subSteps; k++) {
            expected = expected * 0.99995;
        }
        EXPECT_EQ(bits(blackHoles[0].mass), bits(expected)) << c.timeScale;
        EXPECT_TRUE(blackHoles[0].active);
    }
}

TEST_F(GravityTest, PlacedBlackHoleRadiusIsRecomputedInTheFirstSubStep) {
    blackHoles = {makeBlackHole(100, 100)};
    ASSERT_EQ(blackHoles[0].radius, 5 * scale);
    computeGravityAndUpdate();
    EXPECT_EQ(blackHoles[0].mass, 499.975);
    EXPECT_EQ(blackHoles[0].radius, (499.975 / 500 + 1) * (5 * scale));
}

TEST_F(GravityTest, BlackHoleOfMass500TurnsInactiveInSubStep124290) {
    blackHoles = {makeBlackHole(100, 100)};
    for (int step = 1; step < 124290; step++) {
        computeGravityAndUpdate();  // one sub-step each at timeScale 50
    }
    ASSERT_TRUE(blackHoles[0].active);
    EXPECT_GE(blackHoles[0].mass, 1.0);
    const double lastRadius = blackHoles[0].radius;

    computeGravityAndUpdate();
    EXPECT_FALSE(blackHoles[0].active);
    EXPECT_LT(blackHoles[0].mass, 1.0);
    EXPECT_EQ(blackHoles[0].radius, lastRadius);

    // Gone for good: it no longer decays, attracts or captures.
    const double lastMass = blackHoles[0].mass;
    planets = {makeBody(100, 100), makeBody(200, 100)};
    std::vector<double> ax, ay;
    computeAccelerations(ax, ay);
    blackHoles.clear();
    std::vector<double> axWithout, ayWithout;
    computeAccelerations(axWithout, ayWithout);
    EXPECT_EQ(ax, axWithout);
    EXPECT_EQ(ay, ayWithout);
    blackHoles = {makeBlackHole(100, 100, lastMass, false)};
    computeGravityAndUpdate();
    EXPECT_FALSE(planets[0].destroyed);
    EXPECT_EQ(blackHoles[0].mass, lastMass);
}

// With G = 0 nothing accelerates, so resting bodies stay exactly where they are placed.
TEST_F(GravityTest, CaptureDistancesAreStrict) {
    G = 0;
    const double sunReach = sun.radius + 1.5;  // 9 with the default radii
    const double holeReach = 5 * scale + 1.5;  // 3
    struct Case {
        double x;
        bool holePresent;
        bool destroyed;
    };
    const Case cases[] = {
        {sun.x + sunReach, false, false},
        {below(sun.x + sunReach), false, true},
        {100 + holeReach, true, false},
        {below(100 + holeReach), true, true},
    };
    for (const Case& c : cases) {
        planets = {makeBody(c.x, c.holePresent ? 100 : sun.y)};
        blackHoles.clear();
        if (c.holePresent) {
            blackHoles = {makeBlackHole(100, 100)};
        }
        computeGravityAndUpdate();
        EXPECT_EQ(planets[0].destroyed, c.destroyed) << c.x;
        EXPECT_EQ(planets[0].x, c.x);
        if (c.holePresent) {
            const double expectedMass = c.destroyed ? (500 + 0.3 * 100) * 0.99995 : 500 * 0.99995;
            EXPECT_EQ(blackHoles[0].mass, expectedMass) << c.x;
        }
    }
}

TEST_F(GravityTest, FirstActiveBlackHoleInReachTakesTheBody) {
    G = 0;
    planets = {makeBody(100, 100, 0, 0, 1.5, 200)};
    blackHoles = {makeBlackHole(100, 100, 500, false), makeBlackHole(101, 100),
                  makeBlackHole(100, 101)};
    computeGravityAndUpdate();
    EXPECT_TRUE(planets[0].destroyed);
    EXPECT_EQ(blackHoles[0].mass, 500);  // inactive: no capture, no decay
    const double grown = (500 + 0.3 * 200) * 0.99995;
    EXPECT_EQ(blackHoles[1].mass, grown);
    EXPECT_EQ(blackHoles[1].radius, (grown / 500 + 1) * (5 * scale));
    EXPECT_EQ(blackHoles[2].mass, 500 * 0.99995);
}

// A hole that grows in the capture pass reaches further for the bodies tested after it in the
// same pass, but not for those tested before it.
TEST_F(GravityTest, GrownBlackHoleReachesOnlyLaterBodiesInTheSamePass) {
    G = 0;
    const Planet heavy = makeBody(100, 100, 0, 0, 1.5, 1000);  // grows the hole's radius to 3.9
    const Planet near = makeBody(103, 100, 0, 0, 0.5, 10);     // reach 2.0 before, 4.4 after
    blackHoles = {makeBlackHole(100, 100)};
    planets = {heavy, near};
    computeGravityAndUpdate();
    EXPECT_TRUE(planets[0].destroyed);
    EXPECT_TRUE(planets[1].destroyed);
    EXPECT_EQ(blackHoles[0].mass, (500 + 0.3 * 1000 + 0.3 * 10) * 0.99995);

    blackHoles = {makeBlackHole(100, 100)};
    planets = {near, heavy};
    computeGravityAndUpdate();
    EXPECT_FALSE(planets[0].destroyed);
    EXPECT_TRUE(planets[1].destroyed);
    computeGravityAndUpdate();  // the next sub-step sees the grown hole
    EXPECT_TRUE(planets[0].destroyed);
}

TEST_F(GravityTest, SpeedCutOffIsStrictAndSkipsCapturedBodies) {
    G = 0;
    // One sub-step of 0.005 carries a body at 2e6 by 1e4.
    planets = {makeBody(-1e7, 0, 1e6, 0), makeBody(-1e7, 500, above(1e6), 0),
               makeBody(100, 100 - 2e6 * 0.005, 0, 2e6),
               makeBody(sun.x - 2e6 * 0.005, sun.y, 2e6, 0)};
    blackHoles = {makeBlackHole(100, 100), makeBlackHole(sun.x, sun.y)};
    computeGravityAndUpdate();
    EXPECT_FALSE(planets[0].destroyed);  // exactly 1e6 survives
    EXPECT_TRUE(planets[1].destroyed);
    // The fast body that ends its move inside a hole is the hole's: the hole grows.
    EXPECT_TRUE(planets[2].destroyed);
    EXPECT_EQ(blackHoles[0].mass, (500 + 0.3 * 100) * 0.99995);
    // The Sun is tested first: the hole sitting on it gains nothing.
    EXPECT_TRUE(planets[3].destroyed);
    EXPECT_EQ(blackHoles[1].mass, 500 * 0.99995);
}

TEST_F(GravityTest, DestroyedBodyStaysFrozen) {
    planets = {makeBody(200, 300, 3, 4), makeBody(230, 300, 0, 50)};
    planets[0].destroyed = true;
    const Planet before = planets[0];
    for (int frame = 0; frame < 5; frame++) {
        computeGravityAndUpdate();
    }
    EXPECT_EQ(bits(planets[0].x), bits(before.x));
    EXPECT_EQ(bits(planets[0].y), bits(before.y));
    EXPECT_EQ(bits(planets[0].vx), bits(before.vx));
    EXPECT_EQ(bits(planets[0].vy), bits(before.vy));
    EXPECT_NE(planets[1].y, 300);  // the other body did move
}

TEST_F(GravityTest, CoincidentSourcesPullNothing) {
    // Alone on the Sun's centre: no pull at all.
    planets = {makeBody(sun.x, sun.y)};
    std::vector<double> ax, ay;
    computeAccelerations(ax, ay);
    EXPECT_EQ(bits(ax[0]), bits(0.0));
    EXPECT_EQ(bits(ay[0]), bits(0.0));

    // A second body at the same point changes nothing for the first.
    planets = {makeBody(250, 280)};
    computeAccelerations(ax, ay);
    const double aloneX = ax[0], aloneY = ay[0];
    planets.push_back(makeBody(250, 280, 0, 0, 1.5, 900));
    computeAccelerations(ax, ay);
    EXPECT_EQ(bits(ax[0]), bits(aloneX));
    EXPECT_EQ(bits(ay[0]), bits(aloneY));
}

TEST_F(GravityTest, SofteningFloorsTheSquaredDistanceAt001) {
    // 0.0625 from the Sun: the squared distance 0.00390625 is taken as 0.01 (not 0.1 * 0.1,
    // which is one unit in the last place more), the distance as 0.1.
    planets = {makeBody(sun.x - 0.0625, sun.y)};
    std::vector<double> ax, ay;
    computeAccelerations(ax, ay);
    EXPECT_EQ(ax[0], 100 * 10000.0 / 0.01 * 0.0625 / 0.1);
    EXPECT_EQ(ay[0], 0.0);
}

TEST_F(GravityTest, BodyRevivedInsideTheSunIsCapturedAgain) {
    planets = {makeBody(sun.x, sun.y)};
    planets[0].destroyed = true;
    clearTrails();
    ASSERT_FALSE(planets[0].destroyed);
    computeGravityAndUpdate();
    EXPECT_TRUE(planets[0].destroyed);
}

}  // namespace
