// The asteroid launcher: the four draws in order and the limit of fifty entries.
#include "world/asteroid.h"

#include <cmath>
#include <cstdlib>

#include "testing/world_fixture.h"
#include "world/portable_math.h"

namespace {

using AsteroidTest = WorldTest;

// Draws the launcher's four numbers itself after the same seed and checks that the asteroid is
// built from them in this order: angle, distance, speed, direction.
TEST_F(AsteroidTest, BodyIsBuiltFromFourDrawsInOrder) {
    for (const unsigned seed : {1u, 7u, 2024u, 99991u}) {
        planets.clear();
        std::srand(seed);
        spawnAsteroid();
        const int afterLaunch = std::rand();

        std::srand(seed);
        const int angleDraw = std::rand() % 360;
        const int distDraw = std::rand() % 300;
        const int speedDraw = std::rand() % 80;
        const int dirDraw = std::rand() % 60;
        EXPECT_EQ(std::rand(), afterLaunch) << "exactly four numbers drawn";

        const double angle = angleDraw * 3.14159 / 180;
        const double dist = 150 * scale + distDraw * scale;
        // The program's own sine, cosine and arc tangent: the C library's may differ from them in
        // the last bit (they do in Emscripten's).
        const double x = sun.x + portableCos(angle) * dist;
        const double y = sun.y + portableSin(angle) * dist;
        const double speed = (speedDraw / 100.0 + 0.6) * std::sqrt(sun.mass * G / dist);
        const double dirAngle =
            portableAtan2(sun.y - y, sun.x - x) + (dirDraw - 30) * 3.14159 / 180;

        ASSERT_EQ(planets.size(), 1u);
        const Planet& a = planets[0];
        EXPECT_EQ(a.x, x) << seed;
        EXPECT_EQ(a.y, y) << seed;
        EXPECT_EQ(a.vx, portableCos(dirAngle) * speed) << seed;
        EXPECT_EQ(a.vy, portableSin(dirAngle) * speed) << seed;
        EXPECT_EQ(a.radius, 2 * scale);
        EXPECT_EQ(a.mass, 10.0);
        EXPECT_EQ(a.color, 0x969696u);
        EXPECT_TRUE(a.isAsteroid);
        EXPECT_FALSE(a.destroyed);
        EXPECT_TRUE(a.trailX.empty());
        EXPECT_TRUE(a.trailY.empty());
        EXPECT_GE(a.trailX.capacity(), 10000u);
        EXPECT_GE(a.trailY.capacity(), 10000u);

        // 45 to 134.7 units out, 0.6 to 1.39 times the circular speed.
        const double r = std::hypot(a.x - sun.x, a.y - sun.y);
        EXPECT_GE(r, 150 * scale - 1e-9);
        EXPECT_LE(r, 449 * scale + 1e-9);
    }
}

// Destroyed bodies count towards the limit of 50 entries.
TEST_F(AsteroidTest, LaunchStopsAtFiftyEntriesWithoutDrawing) {
    planets.assign(49, makeBody(100, 100));
    planets[3].destroyed = true;
    spawnAsteroid();
    ASSERT_EQ(planets.size(), 50u);
    EXPECT_TRUE(planets[49].isAsteroid);

    const Planet last = planets[49];
    std::srand(5);
    const int firstDraw = std::rand();
    std::srand(5);
    spawnAsteroid();
    EXPECT_EQ(planets.size(), 50u);
    EXPECT_EQ(std::rand(), firstDraw) << "a refused launch must not draw";
    EXPECT_EQ(planets[49].x, last.x);
}

}  // namespace
