// Every global of the world as the program starts, read in a process of its own before
// anything (start-up, a test helper) has touched them; this file is its own test binary.

#include <gtest/gtest.h>

#include <cmath>

#include "world/world.h"

// The constants, which no reset can change: checked as the test is compiled.
static_assert(SOFTENING == 0.1);
static_assert(SOFTENING_SQ == 0.01);
static_assert(MAX_TRAIL == 10000000);
static_assert(MAX_BLACK_HOLES == 100);

namespace {

// The floored distance is the softening. (std::sqrt is not constexpr in C++20.)
TEST(WorldConstants, TheSquaredSofteningIsTheSquareOfTheSoftening) {
    EXPECT_EQ(std::sqrt(SOFTENING_SQ), SOFTENING);
}

// The values every global holds before start-up.
void expectStartValues() {
    // The Sun holds zeros until initSun runs.
    EXPECT_EQ(sun.x, 0.0);
    EXPECT_EQ(sun.y, 0.0);
    EXPECT_EQ(sun.radius, 0.0);
    EXPECT_EQ(sun.mass, 0.0);
    EXPECT_EQ(sun.color, 0u);
    EXPECT_TRUE(planets.empty());
    EXPECT_TRUE(blackHoles.empty());
    EXPECT_EQ(G, 0.0);
    EXPECT_EQ(timeStep, 0.0001);
    EXPECT_EQ(timeScale, 50.0);
    EXPECT_EQ(scale, 0.3);
    EXPECT_EQ(mapScale, 1.0);
    EXPECT_EQ(viewOffsetX, 0.0);
    EXPECT_EQ(viewOffsetY, 0.0);
    EXPECT_EQ(planetCount, 7);
    EXPECT_FALSE(menuOpen);
    EXPECT_FALSE(manualOpen);
    EXPECT_FALSE(paused);
    EXPECT_EQ(selectedPlanet, -1);
    EXPECT_FALSE(placingBlackHole);
}

TEST(WorldAtStart, EveryGlobalHoldsItsInitialValueAndTheResetRestoresIt) {
    {
        SCOPED_TRACE("as the process starts");
        expectStartValues();
    }

    // The reset that the tests and tools rely on must bring back the same values.
    initSun();
    planets.push_back(Planet{});
    blackHoles.push_back(BlackHole{});
    G = 250;
    timeStep = 1;
    timeScale = 10000;
    scale = 1;
    mapScale = 100;
    viewOffsetX = 16;
    viewOffsetY = -24;
    planetCount = 30;
    menuOpen = true;
    manualOpen = true;
    paused = true;
    selectedPlanet = 0;
    placingBlackHole = true;
    resetWorldGlobals();
    SCOPED_TRACE("after resetWorldGlobals");
    expectStartValues();
}

}  // namespace
