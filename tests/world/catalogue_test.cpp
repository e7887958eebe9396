// The catalogue's thirty rows, typed out, and the initial system built from them.
#include "world/catalogue.h"

#include <gtest/gtest.h>

#include <cmath>

#include "testing/world_fixture.h"

namespace {

using CatalogueTest = WorldTest;

// Compares three finished bodies with typed numbers, so an error shared by the catalogue's formula
// and a formula repeated in a test would still show here.
TEST_F(CatalogueTest, RowsStartOnTheirOrbitsAtGravity100) {
    planetCount = 30;
    initPlanets();
    // Fatal on purpose: the cases below index up to row 29, which would read past the end of a
    // shorter list.
    ASSERT_EQ(planets.size(), 30u);
    // Positions and velocities worked out independently for rows 0, 1 and 29.
    struct Case {
        int row;
        double x, y, vx, vy;
    };
    // Row 0 can be followed by hand: angle 0 and distance 100 * 0.3 = 30 give x = 430, and the
    // speed is sqrt(10000 * 100 / 30) = 182.574, all of it along y because the heading is a
    // quarter turn ahead.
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

// The thirty rows as the catalogue is documented, typed out by hand: dist and radius as
// multiples of the size unit, then mass, colour (0xBBGGRR), angle, eccentricity, angleOffset.
struct DocumentedRow {
    double distUnits, radiusUnits, mass;
    // Red is the lowest byte: 0x3232C8 is red 200, green 50, blue 50.
    COLORREF color;
    double angle, eccentricity, angleOffset;
};
// Row order matters and is not order of distance: row 7 at 120 units follows row 6 at 340. A row
// missing here would still compile, its place filled with zeros at the end, and then fail the
// comparisons.
constexpr DocumentedRow DOCUMENTED_ROWS[CATALOGUE_SIZE] = {
    {100, 4, 100, 0x3232C8, 0.0, 0.0, 0.0},      // 0
    {140, 5, 150, 0x32C832, 1.2, 0.02, 0.3},     // 1
    {180, 5, 200, 0xC83232, 2.5, -0.01, -0.2},   // 2
    {220, 6, 250, 0x32C8C8, 3.8, 0.015, 0.5},    // 3
    {260, 6, 300, 0xC832C8, 4.9, -0.02, -0.4},   // 4
    {300, 7, 400, 0xC8C832, 0.7, 0.01, 0.6},     // 5
    {340, 7, 500, 0x3296C8, 1.8, -0.015, -0.3},  // 6
    {120, 4, 110, 0x6464FF, 3.5, 0.02, 0.1},     // 7
    {160, 5, 180, 0x64FF64, 4.2, -0.02, -0.1},   // 8
    {200, 5, 220, 0xFF6464, 1.0, 0.025, 0.4},    // 9
    {240, 6, 280, 0x64FFFF, 2.8, -0.015, -0.5},  // 10
    {280, 6, 350, 0xFF64FF, 4.0, 0.02, 0.3},     // 11
    {320, 7, 450, 0xFFFF64, 5.5, -0.01, -0.2},   // 12
    {360, 7, 550, 0x64C8FF, 1.3, 0.025, 0.5},    // 13
    {130, 4, 130, 0x9696FF, 4.5, -0.03, 0.1},    // 14
    {170, 5, 160, 0x96FF96, 0.8, 0.02, -0.3},    // 15
    {210, 5, 210, 0xFF9696, 5.8, -0.015, 0.6},   // 16
    {250, 6, 270, 0x96FFFF, 3.0, 0.025, -0.4},   // 17
    {290, 6, 330, 0xFF96FF, 1.0, -0.02, 0.2},    // 18
    {330, 7, 430, 0xFFFF96, 4.0, 0.01, -0.5},    // 19
    {370, 7, 580, 0x96DCFF, 2.5, -0.025, 0.4},   // 20
    {110, 4, 120, 0xC864C8, 5.2, 0.02, -0.1},    // 21
    {155, 5, 140, 0x64C864, 1.8, -0.025, 0.5},   // 22
    {195, 5, 190, 0xC86464, 4.8, 0.015, -0.2},   // 23
    {230, 6, 240, 0x64C8C8, 0.5, -0.02, 0.3},    // 24
    {270, 6, 300, 0xC864C8, 3.7, 0.025, -0.6},   // 25
    {310, 7, 420, 0xC8C864, 5.9, -0.015, 0.1},   // 26
    {350, 7, 530, 0x64B4C8, 1.2, 0.02, -0.3},    // 27
    {380, 8, 600, 0xB4B4FF, 4.5, -0.02, 0.5},    // 28
    {400, 8, 650, 0xB4FFB4, 2.8, 0.015, -0.4},   // 29
};

TEST_F(CatalogueTest, EveryRowHoldsItsDocumentedValues) {
    const std::vector<PlanetData> data = buildCatalogue();
    ASSERT_EQ(data.size(), static_cast<size_t>(CATALOGUE_SIZE));
    for (int i = 0; i < CATALOGUE_SIZE; i++) {
        const DocumentedRow& want = DOCUMENTED_ROWS[i];
        const PlanetData& row = data[i];
        // Whole multiples of the size unit, evaluated from it: exactly unit times multiplier.
        EXPECT_EQ(row.dist, want.distUnits * 0.3) << "row " << i;
        // Exact equality holds only if the catalogue does this same single multiplication. In
        // doubles 6 * 0.3 gives 1.7999999999999998, so a row written as 1.8 would fail.
        EXPECT_EQ(row.radius, want.radiusUnits * 0.3) << "row " << i;
        EXPECT_EQ(row.mass, want.mass) << "row " << i;
        EXPECT_EQ(row.color, want.color) << "row " << i;
        EXPECT_EQ(row.angle, want.angle) << "row " << i;
        EXPECT_EQ(row.eccentricity, want.eccentricity) << "row " << i;
        EXPECT_EQ(row.angleOffset, want.angleOffset) << "row " << i;
    }
}

// The bodies built from the thirty rows, seen from outside: where each stands, how fast and in
// which direction it starts, and what it copied from its row.
TEST_F(CatalogueTest, EveryBodyStartsWhereItsDocumentedRowPutsIt) {
    // Differs from the 100 used above, so a speed that ignored G would fail. Row 0 now starts five
    // times as fast, since speed grows with the square root of G.
    G = 2500;
    planetCount = 30;
    initPlanets();
    ASSERT_EQ(planets.size(), static_cast<size_t>(CATALOGUE_SIZE));
    // Full precision is needed: with 3.14159 the quarter turn below would be off by about 1.3e-6,
    // far more than the 1e-12 allowed.
    const double pi = std::acos(-1.0);
    // The difference of two angles folded into (-pi, pi].
    const auto turn = [pi](double a, double b) { return std::remainder(a - b, 2 * pi); };
    for (int i = 0; i < CATALOGUE_SIZE; i++) {
        const DocumentedRow& want = DOCUMENTED_ROWS[i];
        const Planet& p = planets[i];
        const double dist = want.distUnits * 0.3;
        EXPECT_NEAR(std::hypot(p.x - 400, p.y - 300), dist, 1e-9) << "row " << i;
        // atan2 answers within -pi to pi, while the rows hold angles up to 5.9. Row 3's 3.8 comes
        // back as about -2.483, a whole turn less, which the folding reduces to 0.
        EXPECT_NEAR(turn(std::atan2(p.y - 300, p.x - 400), want.angle), 0, 1e-12) << "row " << i;
        // The speed of a circular orbit, sqrt(sun mass * G / dist), changed slightly by the
        // eccentricity: row 14 with -0.03 starts at 0.991 times that speed.
        const double speed = std::sqrt(10000 * 2500 / dist) * (1 + want.eccentricity * 0.3);
        EXPECT_NEAR(std::hypot(p.vx, p.vy), speed, 1e-9) << "row " << i;
        // A quarter turn ahead of the position (clockwise on the screen), tilted by the offset.
        const double heading = want.angle + pi / 2 + want.angleOffset * 0.15;
        EXPECT_NEAR(turn(std::atan2(p.vy, p.vx), heading), 0, 1e-12) << "row " << i;
        EXPECT_EQ(p.radius, want.radiusUnits * 0.3) << "row " << i;
        EXPECT_EQ(p.mass, want.mass) << "row " << i;
        EXPECT_EQ(p.color, want.color) << "row " << i;
    }
}

TEST_F(CatalogueTest, CountTakesTheFirstRowsInOrder) {
    struct Case {
        int planetCount;
        size_t bodies;
    };
    // Counts above 30 stop at the whole catalogue, while zero and negative counts fall back to 7
    // bodies.
    const Case cases[] = {{1, 1}, {7, 7}, {30, 30}, {40, 30}, {50, 30}, {0, 7}, {-3, 7}};
    const std::vector<PlanetData> data = buildCatalogue();
    for (const Case& c : cases) {
        planetCount = c.planetCount;
        initPlanets();
        ASSERT_EQ(planets.size(), c.bodies) << "planetCount " << c.planetCount;
        // The requested count is left as it was, even when it was out of range: after 40 there are
        // 30 bodies but planetCount is still 40. Loops over bodies must therefore go by
        // planets.size().
        EXPECT_EQ(planetCount, c.planetCount);
        for (size_t i = 0; i < planets.size(); i++) {
            // Mass serves to identify the row; just rows 4 and 25 have the same one, 300.
            EXPECT_EQ(planets[i].mass, data[i].mass);
            EXPECT_FALSE(planets[i].destroyed);
            EXPECT_FALSE(planets[i].isAsteroid);
            EXPECT_TRUE(planets[i].trailX.empty());
            // Copying a vector need not carry over its reserved capacity, so a body copied into
            // the list after reserving could fail here.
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
    // Marks a catalogue body as well as the appended one, so that trimming the list back to 7
    // without rebuilding its entries would not pass.
    planets[0].destroyed = true;
    initPlanets();
    ASSERT_EQ(planets.size(), 7u);
    for (const Planet& p : planets) {
        EXPECT_FALSE(p.destroyed);
        EXPECT_FALSE(p.isAsteroid);
    }
}

TEST_F(CatalogueTest, SunStartsInItsInitialState) {
    // Moves the radius away from its starting value first, so the check below proves that initSun
    // writes it.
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
    // Clearing a list that is already empty must be harmless.
    clearBlackHoles();
    EXPECT_TRUE(blackHoles.empty());
    blackHoles.push_back(makeBlackHole(3, 3));
    // Setting up black holes means starting with none, so holes left from before must go too.
    initBlackHoles();
    EXPECT_TRUE(blackHoles.empty());
}

}  // namespace
