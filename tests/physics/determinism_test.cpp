// Golden run of the default system: any change to the order of arithmetic anywhere in the
// physics changes the hash.
#include <cstdint>
#include <cstdlib>

#include "physics/gravity.h"
#include "physics/trails.h"
#include "testing/bits.h"
#include "testing/world_builders.h"
#include "testing/world_fixture.h"
#include "world/asteroid.h"

namespace {

using DeterminismTest = WorldTest;

// FNV-1a over the bit patterns of every body's position and velocity and its destroyed flag.
std::uint64_t worldHash() {
    std::uint64_t hash = 14695981039346656037ull;
    auto mix = [&hash](std::uint64_t value) {
        for (int byte = 0; byte < 8; byte++) {
            hash ^= (value >> (8 * byte)) & 0xFF;
            hash *= 1099511628211ull;
        }
    };
    for (const Planet& p : planets) {
        mix(bits(p.x));
        mix(bits(p.y));
        mix(bits(p.vx));
        mix(bits(p.vy));
        mix(p.destroyed ? 1 : 0);
    }
    return hash;
}

void runFrames(int frames) {
    for (int frame = 0; frame < frames; frame++) {
        computeGravityAndUpdate();
        updatePositions();
    }
}

// 20000 frames of one sub-step at the default speed, then 2000 frames of 800 sub-steps at the
// slowest: 1.62 million sub-steps of the seven planets and two asteroids.
TEST_F(DeterminismTest, DefaultSystemMatchesGoldenHash) {
    buildDefaultSystem();
    std::srand(2024);
    spawnAsteroid();
    spawnAsteroid();
    ASSERT_EQ(planets.size(), 9u);
    // Where glibc's generator put them with this seed; another C library's rand() draws other
    // numbers, and the run must be the same everywhere.
    const double launched[2][4] = {
        {0x1.c458058a5e64dp+8, 0x1.50a6c92e45e1p+8, -0x1.7cf272ff42699p+6, -0x1.6346d7a0f17cep+5},
        {0x1.637d82aa29b1fp+8, 0x1.701954b5e0c9dp+7, 0x1.8a63701507bcp+5, 0x1.a6e15fed37d9dp+6},
    };
    for (int a = 0; a < 2; a++) {
        Planet& p = planets[7 + static_cast<std::size_t>(a)];
        p.x = launched[a][0];
        p.y = launched[a][1];
        p.vx = launched[a][2];
        p.vy = launched[a][3];
    }

    timeScale = 50;
    runFrames(20000);
    timeScale = 0.01;
    runFrames(2000);

    int living = 0;
    for (const Planet& p : planets) {
        living += p.destroyed ? 0 : 1;
    }
    EXPECT_GT(living, 0);
    EXPECT_EQ(worldHash(), 0xd31fb95dd4435b47ull) << std::hex << worldHash();
}

}  // namespace
