// The world copied into flat arrays for the kernels: which bodies and sources land in which
// slots, in which order, and which black holes the capture pass is handed.
#include "physics/gathering.h"

#include <cstddef>
#include <vector>

#include "physics/kernels.h"
#include "physics/rules.h"
#include "testing/world_fixture.h"

namespace {

using GatheringTest = WorldTest;

void beginGatheringTheWorld() {
    beginGathering(static_cast<int>(planets.size()), static_cast<int>(blackHoles.size()));
}

// Three bodies, the middle one destroyed; four black holes, the second one inactive.
void buildSmallWorld() {
    planets = {makeBody(100, 200, 0, 0, 1.5, 10), makeBody(150, 250, 0, 0, 2, 20),
               makeBody(300, 350, 0, 0, 2.5, 30)};
    planets[1].destroyed = true;
    blackHoles = {makeBlackHole(10, 20, 600), makeBlackHole(30, 40, 700, false),
                  makeBlackHole(50, 60, 800), makeBlackHole(70, 80, 900)};
}

TEST_F(GatheringTest, BodiesFillTheirSlotsAndThePaddingIsEmpty) {
    // A larger world first, so that the padding slots of the small one have held bodies.
    for (int i = 0; i < SIMD_PAD; i++) {
        planets.push_back(makeBody(500 + i, 600 + i));
    }
    beginGatheringTheWorld();
    gatherPositions();

    buildSmallWorld();
    beginGatheringTheWorld();
    gatherPositions();
    const Bodies& b = gatheredBodies();
    ASSERT_EQ(b.n, 3);
    ASSERT_EQ(b.liveCount, 2);
    EXPECT_EQ(b.live[0], 0);
    EXPECT_EQ(b.live[1], 2);
    const double alive[] = {1, 0, 1};
    for (int i = 0; i < 3; i++) {
        const Planet& p = planets[i];
        EXPECT_EQ(b.x[i], p.x) << i;
        EXPECT_EQ(b.y[i], p.y) << i;
        EXPECT_EQ(b.alive[i], alive[i]) << i;
        EXPECT_EQ(b.gm[i], G * p.mass) << i;
    }
    ASSERT_GE(b.x.size(), static_cast<std::size_t>(paddedLength(3)));
    for (int i = 3; i < paddedLength(3); i++) {
        EXPECT_EQ(b.x[i], 0) << i;
        EXPECT_EQ(b.y[i], 0) << i;
        EXPECT_EQ(b.alive[i], 0) << i;
        EXPECT_EQ(b.gm[i], 0) << i;
    }
}

// The Sun, then the active black holes in index order; for the prediction, the masses this
// sub-step's decay will leave, or nothing when it takes a black hole out.
TEST_F(GatheringTest, SourcesAreTheSunThenTheActiveBlackHolesNowOrAfterDecay) {
    buildSmallWorld();
    beginGatheringTheWorld();
    gatherCurrentSources();
    const Sources& now = gatheredSources();
    const struct {
        double x, y, mass;
    } expected[] = {{sun.x, sun.y, sun.mass}, {10, 20, 600}, {50, 60, 800}, {70, 80, 900}};
    ASSERT_EQ(now.count, 4);
    for (int k = 0; k < 4; k++) {
        EXPECT_EQ(now.x[k], expected[k].x) << k;
        EXPECT_EQ(now.y[k], expected[k].y) << k;
        EXPECT_EQ(now.gm[k], G * expected[k].mass) << k;
    }

    Sources decayed;
    ASSERT_TRUE(gatherSourcesAfterDecay(decayed));
    ASSERT_EQ(decayed.count, 4);
    EXPECT_EQ(decayed.gm[0], G * sun.mass);  // the Sun does not decay
    for (int k = 1; k < 4; k++) {
        EXPECT_EQ(decayed.x[k], expected[k].x) << k;
        EXPECT_EQ(decayed.gm[k], G * massAfterDecay(expected[k].mass)) << k;
        EXPECT_EQ(now.gm[k], G * expected[k].mass) << "the current sources are left alone";
    }

    blackHoles[2].mass = MIN_BLACK_HOLE_MASS;  // decays below the least mass in this sub-step
    EXPECT_FALSE(gatherSourcesAfterDecay(decayed));
}

// Collisions move bodies after the sources are gathered: the candidates are marked where the
// bodies are when asked, and only against active black holes.
TEST_F(GatheringTest, CaptureCandidatesAreMarkedAgainstActiveHolesWhereTheBodiesAreNow) {
    planets = {makeBody(100, 100), makeBody(700, 500), makeBody(200, 500)};
    // Reach 3: the black holes' radius 1.5 and the bodies' 1.5; the near ones are 2.5 away.
    blackHoles = {makeBlackHole(102.5, 100), makeBlackHole(700, 500, NEW_BLACK_HOLE_MASS, false),
                  makeBlackHole(600, 100)};
    beginGatheringTheWorld();
    gatherPositions();
    gatherCurrentSources();
    planets[2].x = 600;
    planets[2].y = 102.5;

    const CaptureCandidates c = captureCandidates();
    ASSERT_EQ(c.holeCount, 2);
    EXPECT_EQ(c.holeIndex[0], 0);
    EXPECT_EQ(c.holeIndex[1], 2);
    EXPECT_EQ(c.near[0], 1.0);
    EXPECT_EQ(c.near[1], 0.0);  // on the inactive black hole only
    EXPECT_EQ(c.near[2], 1.0);  // moved next to black hole 2

    blackHoles[0].active = false;
    blackHoles[2].active = false;
    gatherCurrentSources();
    EXPECT_EQ(captureCandidates().holeCount, 0);
}

}  // namespace
