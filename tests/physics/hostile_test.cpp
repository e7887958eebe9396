// Bodies holding values that are no longer finite numbers: the integrator must not keep them
// alive for ever, and must not leave any living body holding such a value.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "physics/gravity.h"
#include "physics/trails.h"
#include "testing/world_fixture.h"
#include "world/catalogue.h"

namespace {

using HostileTest = WorldTest;

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();
constexpr double INF = std::numeric_limits<double>::infinity();

bool finite(const Planet& p) {
    return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.vx) && std::isfinite(p.vy);
}

// A lone body with one hostile value, far from the Sun so that no capture can interfere: one
// frame decides whether it is still alive.
TEST_F(HostileTest, BodyThatIsNoLongerANumberCountsAsLost) {
    struct Case {
        const char* name;
        double x, y, vx, vy;
        bool lost;
    };
    const Case cases[] = {
        {"speed not a number", 5000, 300, NaN, 0, true},
        {"vertical speed not a number", 5000, 300, 0, NaN, true},
        {"infinite speed", 5000, 300, INF, -INF, true},
        {"x not a number", NaN, 300, 0, 10, true},
        {"y not a number", 5000, NaN, 0, 10, true},
        // Its pull towards the Sun is 0 x infinity: a speed that is not a number.
        {"infinitely far away", INF, 300, 0, 0, true},
        {"flung 1e15 away, still slow", 1e15, -1e15, 999999, 0, false},
    };
    for (const Case& c : cases) {
        planets = {makeBody(c.x, c.y, c.vx, c.vy)};
        computeGravityAndUpdate();
        updatePositions();
        EXPECT_EQ(planets[0].destroyed, c.lost) << c.name;
        // A lost body records no point; a living one records where it is.
        EXPECT_EQ(planets[0].trailX.size(), c.lost ? 0u : 1u) << c.name;
    }
}

// Speeds pressed to infinity, masses pressed to infinity, a lost body revived by the orbit reset
// where it was lost: over many frames, no body that is still alive holds a value that is not a
// finite number, and no trail point of a living body is one either.
TEST_F(HostileTest, NoLivingBodyEverHoldsAValueThatIsNotAFiniteNumber) {
    struct Case {
        const char* name;
        void (*spoil)(Planet&);
        bool spoiledIsLost;  // in the first round; an infinite mass moves finitely
    };
    const Case cases[] = {
        {"speed pressed to infinity",
         [](Planet& p) {
             p.vx = INF;
             p.vy = -INF;
         },
         true},
        {"one speed component infinite", [](Planet& p) { p.vx = INF; }, true},
        {"mass pressed to infinity", [](Planet& p) { p.mass = INF; }, false},
        {"position not a number", [](Planet& p) { p.x = NaN; }, true},
        {"speed not a number", [](Planet& p) { p.vy = NaN; }, true},
    };
    for (const Case& c : cases) {
        planetCount = 7;
        initPlanets();
        blackHoles = {makeBlackHole(200, 200)};
        c.spoil(planets[3]);
        for (int round = 0; round < 2; round++) {
            for (int frame = 0; frame < 50; frame++) {
                computeGravityAndUpdate();
                updatePositions();
                for (const Planet& p : planets) {
                    if (p.destroyed)
                        continue;
                    EXPECT_TRUE(finite(p)) << c.name << ", frame " << frame;
                    EXPECT_TRUE(std::isfinite(p.trailX.back()) && std::isfinite(p.trailY.back()))
                        << c.name << ", frame " << frame;
                }
            }
            if (round == 0 && c.spoiledIsLost) {
                EXPECT_TRUE(planets[3].destroyed) << c.name;
            }
            // The orbit reset revives every body where it stands, this one included: on a
            // fresh orbit where its position is finite, lost again at once where it is not.
            clearTrails();
        }
    }
}

// A body pressed to an infinite speed, or revived by the orbit reset where its values stopped
// being numbers, is lost on its own: its pull never reaches the other bodies.
TEST_F(HostileTest, BodyThatIsNoLongerFiniteIsLostAlone) {
    struct Case {
        const char* name;
        void (*spoil)(Planet&);
    };
    const Case cases[] = {
        {"speed pressed to infinity", [](Planet& p) { p.vx = INF; }},
        {"position infinite", [](Planet& p) { p.y = -INF; }},
        {"speed not a number", [](Planet& p) { p.vy = NaN; }},
        {"position not a number", [](Planet& p) { p.x = NaN; }},
    };
    for (const Case& c : cases) {
        planetCount = 7;
        initPlanets();
        c.spoil(planets[3]);
        for (int frame = 0; frame < 20; frame++) {
            computeGravityAndUpdate();
        }
        for (int i = 0; i < 7; i++) {
            EXPECT_EQ(planets[i].destroyed, i == 3) << c.name << ", body " << i;
        }
    }
}

}  // namespace
