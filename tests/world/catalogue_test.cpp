#include "world/catalogue.h"

#include <gtest/gtest.h>

#include "fixtures.h"

namespace {

using CatalogueTest = WorldTest;

TEST_F(CatalogueTest, RowsStartOnTheirOrbitsAtGravity100) {
    planetCount = 30;
    initPlanets();
    ASSERT_EQ(planets.size(), 30u);
    // Positions and velocities worked out independently for rows 0, 1 and 29.
    struct Case {
        int row;
        double x, y, vx, vy;
    };
    const Case cases[] = {
        {0, 430.0, 300.0, 0.0, 182.57418583505537},
        {1, 415.2190256880203, 339.1456416106235, -147.06351836834222, 49.68316418284473},
        {29, 286.93331911976105, 340.19857801870864, -35.84330743944138, -84.40236605175839},
    };
    for (const Case& c : cases) {
        const Planet& p = planets[c.row];
        EXPECT_NEAR(p.x, c.x, 1e-9) << "row " << c.row;
        EXPECT_NEAR(p.y, c.y, 1e-9) << "row " << c.row;
        EXPECT_NEAR(p.vx, c.vx, 1e-9) << "row " << c.row;
        EXPECT_NEAR(p.vy, c.vy, 1e-9) << "row " << c.row;
    }
    EXPECT_DOUBLE_EQ(planets[0].radius, 1.2);
    EXPECT_EQ(planets[0].mass, 100);
    EXPECT_EQ(planets[0].color, 0x3232C8u);
    EXPECT_DOUBLE_EQ(planets[29].radius, 2.4);
    EXPECT_EQ(planets[29].mass, 650);
    EXPECT_EQ(planets[29].color, 0xB4FFB4u);
    // Rows 21 and 25 share a colour.
    EXPECT_EQ(planets[21].color, planets[25].color);
}

TEST_F(CatalogueTest, CountTakesTheFirstRowsInOrder) {
    struct Case {
        int planetCount;
        size_t bodies;
    };
    const Case cases[] = {{1, 1}, {7, 7}, {30, 30}, {40, 30}, {50, 30}, {0, 7}, {-3, 7}};
    const std::vector<PlanetData> data = buildCatalogue();
    for (const Case& c : cases) {
        planetCount = c.planetCount;
        initPlanets();
        ASSERT_EQ(planets.size(), c.bodies) << "planetCount " << c.planetCount;
        EXPECT_EQ(planetCount, c.planetCount);
        for (size_t i = 0; i < planets.size(); i++) {
            EXPECT_EQ(planets[i].mass, data[i].mass);
            EXPECT_FALSE(planets[i].destroyed);
            EXPECT_FALSE(planets[i].isAsteroid);
            EXPECT_TRUE(planets[i].trailX.empty());
            EXPECT_GE(planets[i].trailX.capacity(), 10000u);
            EXPECT_GE(planets[i].trailY.capacity(), 10000u);
        }
    }
}

TEST_F(CatalogueTest, RebuildingReplacesEveryBody) {
    planetCount = 7;
    initPlanets();
    Planet stray = makeBody(1, 2);
    stray.isAsteroid = true;
    stray.destroyed = true;
    planets.push_back(stray);
    planets[0].destroyed = true;
    initPlanets();
    ASSERT_EQ(planets.size(), 7u);
    for (const Planet& p : planets) {
        EXPECT_FALSE(p.destroyed);
        EXPECT_FALSE(p.isAsteroid);
    }
}

TEST_F(CatalogueTest, SunStartsInItsInitialState) {
    sun.radius = 30;
    initSun();
    EXPECT_EQ(sun.x, 400);
    EXPECT_EQ(sun.y, 300);
    EXPECT_DOUBLE_EQ(sun.radius, 7.5);
    EXPECT_EQ(sun.mass, 10000);
    EXPECT_EQ(sun.color, 0x55FFFFu);
}

TEST_F(CatalogueTest, ClearingBlackHolesEmptiesActiveAndInactive) {
    blackHoles.push_back(makeBlackHole(1, 1));
    blackHoles.push_back(makeBlackHole(2, 2, 0.5, false));
    clearBlackHoles();
    EXPECT_TRUE(blackHoles.empty());
    clearBlackHoles();
    EXPECT_TRUE(blackHoles.empty());
    blackHoles.push_back(makeBlackHole(3, 3));
    initBlackHoles();
    EXPECT_TRUE(blackHoles.empty());
}

}  // namespace
