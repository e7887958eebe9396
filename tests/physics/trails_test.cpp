// Trail recording and its trim at full length, clearTrails and the orbit reset.
#include "physics/trails.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "physics/gravity.h"
#include "testing/world_fixture.h"

namespace {

using TrailsTest = WorldTest;

TEST_F(TrailsTest, EachLivingBodyGetsOnePointPerFrameAtItsEndPosition) {
    timeScale = 1;  // twenty sub-steps, still one point
    // Body 1 starts inside the Sun and is captured in this frame.
    planets = {makeBody(300, 300, 0, 100), makeBody(sun.x + 1, sun.y), makeBody(500, 300, 0, -100)};
    planets[2].destroyed = true;
    planets[2].trailX = {1, 2};
    planets[2].trailY = {3, 4};

    computeGravityAndUpdate();
    updatePositions();
    ASSERT_TRUE(planets[1].destroyed);
    EXPECT_EQ(planets[0].trailX, std::vector<double>{planets[0].x});
    EXPECT_EQ(planets[0].trailY, std::vector<double>{planets[0].y});
    EXPECT_TRUE(planets[1].trailX.empty());
    EXPECT_TRUE(planets[1].trailY.empty());
    EXPECT_EQ(planets[2].trailX, (std::vector<double>{1, 2}));  // kept, not extended
    EXPECT_EQ(planets[2].trailY, (std::vector<double>{3, 4}));

    computeGravityAndUpdate();
    updatePositions();
    EXPECT_EQ(planets[0].trailX.size(), 2u);
    EXPECT_EQ(planets[0].trailX.back(), planets[0].x);
    EXPECT_EQ(planets[0].trailY.back(), planets[0].y);
}

// A real full-length trail: about 160 MB.
TEST_F(TrailsTest, TrailPastTenMillionPointsDropsItsOldestMillion) {
    const std::size_t cap = MAX_TRAIL;
    planets = {makeBody(123, 456)};
    Planet& p = planets[0];
    p.trailX.reserve(cap + 1);
    p.trailY.reserve(cap + 1);
    for (std::size_t k = 0; k + 1 < cap; k++) {
        p.trailX.push_back(static_cast<double>(k));
        p.trailY.push_back(-static_cast<double>(k));
    }

    updatePositions();  // reaches the cap exactly: nothing dropped
    ASSERT_EQ(p.trailX.size(), cap);
    ASSERT_EQ(p.trailY.size(), cap);
    EXPECT_EQ(p.trailX.front(), 0);

    updatePositions();
    ASSERT_EQ(p.trailX.size(), 9000001u);
    ASSERT_EQ(p.trailY.size(), 9000001u);
    EXPECT_EQ(p.trailX.front(), 1000000);
    EXPECT_EQ(p.trailY.front(), -1000000);
    EXPECT_EQ(p.trailX[8999998], static_cast<double>(cap - 2));  // the last of the old points
    EXPECT_EQ(p.trailY[8999998], -static_cast<double>(cap - 2));
    EXPECT_EQ(p.trailX[8999999], 123);  // then the two recorded here
    EXPECT_EQ(p.trailX[9000000], 123);
    EXPECT_EQ(p.trailY[9000000], 456);

    updatePositions();
    EXPECT_EQ(p.trailX.size(), 9000002u);
}

TEST_F(TrailsTest, OrbitResetGivesCircularSpeedAboutTheSun) {
    struct Case {
        double x, y;
        double vx, vy;
    };
    const double v100 = 100;                            // sqrt(10000 * 100 / 100)
    const double v1 = 1000;                             // r = 1 exactly: used as it is
    const double vNear = std::sqrt(1e6 / (100 * 0.3));  // r < 1 counts as 100 * scale
    const Case cases[] = {
        {500, 300, 0, v100},  // right of the Sun: straight down the screen, clockwise
        {400, 400, -v100, 0},
        {300, 300, 0, -v100},
        {400, 200, v100, 0},
        {401, 300, 0, v1},
        {std::nextafter(401.0, 0.0), 300, 0, vNear},
        {400, 300.5, -vNear, 0},
        {400, 300, 0, vNear},  // no offset at all: atan2(0, 0) = 0
    };
    for (const Case& c : cases) {
        planets = {makeBody(c.x, c.y, 7, 7)};
        clearTrails();
        EXPECT_NEAR(planets[0].vx, c.vx, 1e-9) << c.x << ", " << c.y;
        EXPECT_NEAR(planets[0].vy, c.vy, 1e-9) << c.x << ", " << c.y;
        EXPECT_EQ(planets[0].x, c.x);  // not moved
        EXPECT_EQ(planets[0].y, c.y);
    }
}

TEST_F(TrailsTest, OrbitResetEmptiesTrailsRevivesAndDemotesAsteroids) {
    planets = {makeBody(450, 300, 0, 0, 0.6, 10, 0x969696),
               makeBody(350, 300, 0, 0, 1.5, 100, 0x64C8FF)};
    Planet& asteroid = planets[0];
    asteroid.isAsteroid = true;
    asteroid.destroyed = true;
    asteroid.trailX.reserve(10000);
    asteroid.trailY.reserve(10000);
    asteroid.trailX = {1, 2, 3};
    asteroid.trailY = {4, 5, 6};
    selectedPlanet = 1;

    clearTrails();
    for (const Planet& p : planets) {
        EXPECT_TRUE(p.trailX.empty());
        EXPECT_TRUE(p.trailY.empty());
        EXPECT_FALSE(p.destroyed);
        EXPECT_FALSE(p.isAsteroid);
    }
    EXPECT_GE(planets[0].trailX.capacity(), 10000u);
    EXPECT_GE(planets[0].trailY.capacity(), 10000u);
    // Size, mass and colour stay, the grey of a former asteroid and a struck colour alike.
    EXPECT_EQ(planets[0].color, 0x969696u);
    EXPECT_EQ(planets[0].radius, 0.6);
    EXPECT_EQ(planets[0].mass, 10);
    EXPECT_EQ(planets[1].color, 0x64C8FFu);
    EXPECT_EQ(selectedPlanet, -1);

    // The next frame records the first point again.
    computeGravityAndUpdate();
    updatePositions();
    EXPECT_EQ(planets[0].trailX.size(), 1u);

    planets.clear();
    selectedPlanet = 0;
    clearTrails();
    EXPECT_EQ(selectedPlanet, -1);
}

}  // namespace
