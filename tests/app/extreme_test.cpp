// Extreme but reachable states played through whole turns: the strongest gravity with fifty
// bodies, a mass and a speed pressed up to infinity in the menu, bodies far away at the smallest
// zoom, and bodies whose values are no longer numbers. Every turn must finish and keep the
// world's invariants, and no living body may hold a value that is not a finite number.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "app/turn.h"
#include "app_fixture.h"
#include "render/menu.h"
#include "world/invariants.h"

namespace {

using ExtremeTest = AppTest;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

// One turn, then the checks that hold after every turn; and once physics has run in it, no
// living body holds a value that is not a finite number.
void turnAndCheck(const char* context, int turn) {
    runTurn();
    const char* broken = brokenInvariant();
    EXPECT_EQ(broken, nullptr) << context << ", turn " << turn << ": " << broken;
    const bool physicsRan = !menuOpen && !manualOpen && !paused;
    if (!physicsRan)
        return;
    for (const Planet& p : planets) {
        if (p.destroyed)
            continue;
        EXPECT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.vx) &&
                    std::isfinite(p.vy))
            << context << ", turn " << turn;
    }
}

TEST_F(ExtremeTest, StrongestGravityWithFiftyBodiesKeepsRunning) {
    G = 100000000;
    planetCount = 50;
    initPlanets();
    hold({'F'});
    for (int turn = 0; turn < 25; turn++) turnAndCheck("launching", turn);
    EXPECT_EQ(planets.size(), 50u);  // thirty planets, twenty asteroids, then refused

    release();
    for (int turn = 0; turn < 200; turn++) turnAndCheck("time speed 50", turn);
    hold({VK_RSHIFT, VK_LEFT});  // time speed 1: twenty sub-steps per frame
    turnAndCheck("time speed 1", 0);
    release();
    for (int turn = 1; turn < 50; turn++) turnAndCheck("time speed 1", turn);
    EXPECT_EQ(timeScale, 1);
}

class PressedToInfinityTest : public AppTest {
   protected:
    // Selects planet 2 in the menu, holds the left button on `button` until `field` of the planet
    // has overflowed to infinity and a few turns more, then closes the menu and lets the
    // simulation run. Thousands of presses are skipped by starting a hair below the overflow;
    // the presses that overflow, and the ones after, go through the menu's button.
    void pressToInfinity(POINT button, double Planet::*field) {
        hold({'E', VK_LBUTTON});
        cursorAt(356, 332);  // planet 2 where the system starts, left of the panel
        turnAndCheck("selecting", 0);
        ASSERT_EQ(selectedPlanet, 2);
        Planet& p = planets[2];
        p.vx = 1e307;
        p.vy = -1e307;
        p.mass = 1e307;

        hold({VK_LBUTTON});
        cursorAt(button.x, button.y);
        int presses = 0;
        while (p.*field != INF && presses < 200) turnAndCheck("pressing", ++presses);
        EXPECT_EQ(p.*field, INF);
        for (int more = 0; more < 5; more++) turnAndCheck("pressing on", ++presses);

        // Back to the simulation: the body that cannot be simulated any more is lost.
        hold({'E'});
        turnAndCheck("closing the menu", 0);
        release();
        for (int turn = 1; turn < 20; turn++) turnAndCheck("running", turn);
        EXPECT_TRUE(planets[2].destroyed);
    }
};

TEST_F(PressedToInfinityTest, Speed) {
    pressToInfinity(centreOf(SPEED_UP_BUTTON), &Planet::vx);
}

TEST_F(PressedToInfinityTest, Mass) {
    pressToInfinity(centreOf(MASS_UP_BUTTON), &Planet::mass);
}

TEST_F(ExtremeTest, FarBodiesAtTheSmallestZoomPaintOnlyWhatLiesOnTheSurface) {
    constexpr COLORREF NEAR_END = 0x0A0B0C;  // a trail that leads from near the Sun far away
    constexpr COLORREF FAR_ONLY = 0x0D0E0F;  // a trail that lies far away only
    Planet flung = makeBody(1e15, 300, 0, 0, 1.5, 100, NEAR_END);
    flung.trailX = {410, 1e15};
    flung.trailY = {300, 300};
    Planet far = makeBody(-1e15, -1e15, 0, 0, 1.5, 100, FAR_ONLY);
    for (int k = 0; k < 100000; k++) {
        far.trailX.push_back(-1e15 + k * 1e9);
        far.trailY.push_back(-1e15 - k * 1e9);
    }
    planets = {flung, far};
    mapScale = 0.1;
    paused = true;
    turnAndCheck("paused", 0);

    // (410, 300) lies at screen (500, 300) at this zoom; from there the trail runs off to the
    // right.
    EXPECT_EQ(getpixel(700, 300), NEAR_END);
    EXPECT_EQ(getpixel(799, 300), NEAR_END);
    int farPixels = 0;
    for (int y = 0; y < HEIGHT; y++) {
        for (int x = 0; x < WIDTH; x++) farPixels += getpixel(x, y) == FAR_ONLY ? 1 : 0;
    }
    EXPECT_EQ(farPixels, 0);

    paused = false;
    for (int turn = 1; turn < 20; turn++) turnAndCheck("running", turn);
    EXPECT_FALSE(planets[0].destroyed);
    EXPECT_FALSE(planets[1].destroyed);
    EXPECT_EQ(planets[1].trailX.size(), 100019u);
}

TEST_F(ExtremeTest, BodiesThatAreNoLongerNumbersAreDrawnAndThenLost) {
    planets[2].x = NaN;
    planets[2].trailX = {NaN, INF, -INF, 400};
    planets[2].trailY = {300, NaN, INF, -INF};
    planets[4].vx = INF;
    planets[4].y = -INF;

    // Drawn while halted, selected in the open menu, which shows the values it holds.
    hold({'E'});
    turnAndCheck("menu", 0);
    release();
    selectedPlanet = 2;
    turnAndCheck("menu", 1);
    hold({'E'});
    turnAndCheck("menu closed", 2);
    release();
    for (int turn = 3; turn < 20; turn++) turnAndCheck("running", turn);
    EXPECT_TRUE(planets[2].destroyed);
    EXPECT_TRUE(planets[4].destroyed);
}

}  // namespace
