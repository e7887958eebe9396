// Collisions: overlap, the push apart, the impulse, asteroid colours and the pair order.
#include "physics/collisions.h"

#include <cmath>
#include <cstdint>

#include "testing/bits.h"
#include "testing/world_fixture.h"

namespace {

using CollisionsTest = WorldTest;

// GREY is worn by whichever body a case below flags as the asteroid; STRUCK is the colour expected
// on a planet that an asteroid has hit.
constexpr COLORREF GREY = 0x969696;
constexpr COLORREF STRUCK = 0x64C8FF;

// Compares bit patterns, so even a change of rounding or of a zero's sign counts as a change.
// Mass, radius and the flags are not compared.
void expectUnchanged(const Planet& now, const Planet& before, const char* what) {
    EXPECT_EQ(bits(now.x), bits(before.x)) << what;
    EXPECT_EQ(bits(now.y), bits(before.y)) << what;
    EXPECT_EQ(bits(now.vx), bits(before.vx)) << what;
    EXPECT_EQ(bits(now.vy), bits(before.vy)) << what;
    EXPECT_EQ(now.color, before.color) << what;
}

// The bodies close at 10 and the first is an asteroid, so a pair handled by mistake could show up
// in position, velocity or colour.
TEST_F(CollisionsTest, PairsThatDoNotStrictlyOverlapAreLeftAlone) {
    struct Case {
        const char* what;
        double bx;
        bool bDestroyed;
    };
    const Case cases[] = {
        {"touching", 103, false},    // centres exactly minDist = 3 apart
        {"coincident", 100, false},  // no direction to push in
        {"destroyed", 101, true},
    };
    for (const Case& c : cases) {
        Planet a = makeBody(100, 100, 5, 0);
        a.isAsteroid = true;
        Planet b = makeBody(c.bx, 100, -5, 0);
        // At 101 the discs overlap by 2, so only this flag keeps the pair from being resolved.
        b.destroyed = c.bDestroyed;
        planets = {a, b};
        handleCollisions();
        expectUnchanged(planets[0], a, c.what);
        expectUnchanged(planets[1], b, c.what);
    }
}

TEST_F(CollisionsTest, SlightlyCloserPairIsPushedApartToTouching) {
    // The overlap is 1e-9, so each body moves by 0.5e-9. The tolerance of 1e-12 is far smaller
    // than that push, so a pair left where it was would fail.
    const double bx = 103 - 1e-9;
    planets = {makeBody(100, 100), makeBody(bx, 100)};
    handleCollisions();
    EXPECT_NEAR(planets[1].x - planets[0].x, 3.0, 1e-12);
    EXPECT_NEAR(planets[0].x, 100 - 0.5e-9, 1e-12);
    EXPECT_NEAR(planets[1].x, bx + 0.5e-9, 1e-12);
}

// Overlapping pairs whose closing speed along the normal is zero or negative: each body is
// pushed by half the overlap, but no velocity changes, and an asteroid in the pair marks nothing.
TEST_F(CollisionsTest, OverlappingPairThatIsNotApproachingIsOnlyPushed) {
    struct Case {
        const char* what;
        Planet a, b;
        bool aAsteroid, bAsteroid;
        // On the diagonal, half the overlap is 0.5 along (0.6, 0.8), a push of (0.3, 0.4): a goes
        // from (100, 100) to (99.7, 99.6) and b from (101.2, 101.6) to (101.5, 102).
        double ax, ay, bx, by;  // after the push
    };
    // Radii 1.5 each: along an axis the centres are 2 apart, overlap 1; on the diagonal
    // (1.2, 1.6) they are 2 apart as well, with the normal (0.6, 0.8).
    const Case cases[] = {
        {"moving apart along the normal", makeBody(100, 100, -2, 1, 1.5, 1, GREY),
         makeBody(102, 100, 3, 1, 1.5, 1000), true, false, 99.5, 100, 102.5, 100},
        {"equal velocities", makeBody(100, 100, 4, -3), makeBody(102, 100, 4, -3, 1.5, 100, GREY),
         false, true, 99.5, 100, 102.5, 100},
        {"both at rest", makeBody(100, 100, 0, 0, 1.5, 100, GREY), makeBody(101.2, 101.6), true,
         false, 99.7, 99.6, 101.5, 102},
        {"sliding past along the tangent", makeBody(100, 100, 0, 5, 1.5, 10, GREY),
         makeBody(102, 100, 0, -5), true, false, 99.5, 100, 102.5, 100},
        {"moving apart at a slant", makeBody(100, 100, -1, 0),
         makeBody(101.2, 101.6, 0.5, 0.2, 1.5, 100, GREY), false, true, 99.7, 99.6, 101.5, 102},
        {"both moving the same way, the front one faster", makeBody(100, 100, 0, 1, 1.5, 100, GREY),
         makeBody(100, 102, 0, 3), true, false, 100, 99.5, 100, 102.5},
    };
    // For the slanted case the closing speed is (-1.5, -0.2) · (0.6, 0.8) = -1.06: negative, so no
    // impulse is due.
    for (const Case& c : cases) {
        Planet a = c.a;
        Planet b = c.b;
        a.isAsteroid = c.aAsteroid;
        b.isAsteroid = c.bAsteroid;
        planets = {a, b};
        handleCollisions();
        const Planet& a2 = planets[0];
        const Planet& b2 = planets[1];
        EXPECT_NEAR(a2.x, c.ax, 1e-12) << c.what;
        EXPECT_NEAR(a2.y, c.ay, 1e-12) << c.what;
        EXPECT_NEAR(b2.x, c.bx, 1e-12) << c.what;
        EXPECT_NEAR(b2.y, c.by, 1e-12) << c.what;
        // Positions may differ by rounding, but velocities must match exactly, because without an
        // impulse nothing may be added to them.
        EXPECT_EQ(bits(a2.vx), bits(a.vx)) << c.what;
        EXPECT_EQ(bits(a2.vy), bits(a.vy)) << c.what;
        EXPECT_EQ(bits(b2.vx), bits(b.vx)) << c.what;
        EXPECT_EQ(bits(b2.vy), bits(b.vy)) << c.what;
        EXPECT_EQ(a2.color, a.color) << c.what;
        EXPECT_EQ(b2.color, b.color) << c.what;
    }
}

TEST_F(CollisionsTest, HeadOnEqualMassesLeaveAtThreeTenthsOfTheirSpeed) {
    const double u = 10;
    planets = {makeBody(100, 100, u, 0), makeBody(102, 100, -u, 0)};
    handleCollisions();
    // The closing speed of 20 becomes a separating speed of 6, which equal masses share as -3 and
    // +3.
    EXPECT_NEAR(planets[0].vx, -0.3 * u, 1e-12);
    EXPECT_NEAR(planets[1].vx, 0.3 * u, 1e-12);
    EXPECT_EQ(planets[0].vy, 0);
    EXPECT_EQ(planets[1].vy, 0);
}

TEST_F(CollisionsTest, ObliqueBounceKeepsMomentumAndTangentAndReversesNormalSpeed) {
    // The centres are sqrt(5), about 2.24, apart and the radii add up to 4, so the discs overlap.
    // The unequal masses make an impulse split evenly between the bodies break the momentum
    // checks.
    const Planet a = makeBody(100, 100, 4, 7, 2, 50);
    const Planet b = makeBody(102, 101, -1, 2, 2, 200);
    planets = {a, b};
    handleCollisions();
    const Planet& a2 = planets[0];
    const Planet& b2 = planets[1];
    // Taken from the starting centres; the push runs along this same line, so it does not turn the
    // normal.
    const double nx = 2 / std::sqrt(5.0), ny = 1 / std::sqrt(5.0);
    const double dvnBefore = (a.vx - b.vx) * nx + (a.vy - b.vy) * ny;
    const double dvnAfter = (a2.vx - b2.vx) * nx + (a2.vy - b2.vy) * ny;
    EXPECT_GT(dvnBefore, 0);
    // Here the closing speed goes from 15 / sqrt(5), about 6.71, to about -2.01.
    EXPECT_NEAR(dvnAfter, -0.3 * dvnBefore, 1e-12);
    const double tangentBefore = -(a.vx - b.vx) * ny + (a.vy - b.vy) * nx;
    const double tangentAfter = -(a2.vx - b2.vx) * ny + (a2.vy - b2.vy) * nx;
    EXPECT_NEAR(tangentAfter, tangentBefore, 1e-12);
    // Total momentum is 0 in x and 750 in y. The tolerance is wider because the masses scale up
    // the rounding errors.
    EXPECT_NEAR(a2.vx * a.mass + b2.vx * b.mass, a.vx * a.mass + b.vx * b.mass, 1e-9);
    EXPECT_NEAR(a2.vy * a.mass + b2.vy * b.mass, a.vy * a.mass + b.vy * b.mass, 1e-9);
}

TEST_F(CollisionsTest, AsteroidStrikingAPlanetMarksOnlyThePlanet) {
    struct Case {
        bool aAsteroid, bAsteroid;
        COLORREF aAfter, bAfter;
    };
    // Two different colours, so that marking the wrong body or swapping the two would show.
    const COLORREF A = 0x3232C8, B = 0x32C832;
    const Case cases[] = {
        {true, false, A, STRUCK},
        {false, true, STRUCK, B},
        {true, true, A, B},
        {false, false, A, B},
    };
    for (const Case& c : cases) {
        // The bodies must overlap and approach each other, since a pair that is only pushed apart
        // marks nothing.
        planets = {makeBody(100, 100, 5, 0, 1.5, 100, A), makeBody(102, 100, -5, 0, 1.5, 100, B)};
        planets[0].isAsteroid = c.aAsteroid;
        planets[1].isAsteroid = c.bAsteroid;
        handleCollisions();
        EXPECT_EQ(planets[0].color, c.aAfter) << c.aAsteroid << c.bAsteroid;
        EXPECT_EQ(planets[1].color, c.bAfter) << c.aAsteroid << c.bAsteroid;
    }
}

// Pairs run in the order (0,1), (0,2), (1,2), each seeing the pushes before it, in one pass.
TEST_F(CollisionsTest, ThreeBodiesAreResolvedInPairOrder) {
    // Radii are 1, so a pair overlaps when closer than 2. In the first case (0,1) gives -0.25 and
    // 1.75; bodies 1 and 2 are then 1.45 apart, and half the overlap of 0.55 moves them to 1.475
    // and 3.475. Bodies 0 and 1 end 1.725 apart, still overlapping, because the pass does not
    // return to them.
    struct Case {
        double x0, x1, x2;
        double after0, after1, after2;
    };
    const Case cases[] = {
        // (0,1) pushes body 1 into body 2, and (1,2) resolves that in the same pass.
        {0, 1.5, 3.2, -0.25, 1.475, 3.475},
        // (0,1) pushes body 0 into body 2, and (0,2) resolves that in the same pass.
        {0, 1.5, -2.2, -0.225, 1.75, -2.225},
    };
    for (const Case& c : cases) {
        // All three are at rest, so the pushes alone decide the result.
        planets = {makeBody(c.x0, 0, 0, 0, 1), makeBody(c.x1, 0, 0, 0, 1),
                   makeBody(c.x2, 0, 0, 0, 1)};
        handleCollisions();
        // The start of body 2 differs between the cases, so it serves as their label.
        EXPECT_NEAR(planets[0].x, c.after0, 1e-12) << c.x2;
        EXPECT_NEAR(planets[1].x, c.after1, 1e-12) << c.x2;
        EXPECT_NEAR(planets[2].x, c.after2, 1e-12) << c.x2;
    }
}

}  // namespace
