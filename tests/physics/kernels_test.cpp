// The vector kernels and the fast integrator against the scalar transcription, bit for bit, on
// every instruction set compiled in and offered by this CPU, not only the one the program picks.
#include "physics/kernels.h"

#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "physics/accelerations.h"
#include "physics/collisions.h"
#include "physics/gravity.h"
#include "physics/rules.h"
#include "testing/bits.h"
#include "testing/random_world.h"
#include "testing/reference_physics.h"
#include "testing/simd_targets.h"
#include "testing/world_fixture.h"

namespace {

using KernelsTest = WorldTest;

// Index of the first body whose acceleration differs in its bit pattern (any not-a-number
// matching any other, see sameValue), or -1.
int firstMismatch(const std::vector<double>& ax, const std::vector<double>& ay,
                  const std::vector<double>& refX, const std::vector<double>& refY) {
    for (std::size_t i = 0; i < refX.size(); i++) {
        if (!sameValue(ax[i], refX[i]) || !sameValue(ay[i], refY[i])) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

TEST_F(KernelsTest, AccelerationsMatchScalarProcedureOnRandomWorlds) {
    forEachSimdTarget([](const char* target) {
        std::mt19937_64 rng(20240611);
        for (int world = 0; world < 1000; world++) {
            G = (world % 3 == 0) ? 100 : (world % 3 == 1 ? 10 : 1e8);
            makeRandomWorld(rng, 50, 150);
            std::vector<double> ax, ay;
            computeAccelerations(ax, ay);
            std::vector<double> refX(planets.size()), refY(planets.size());
            reference::accelerations(refX, refY);
            ASSERT_EQ(ax.size(), planets.size());
            const int bad = firstMismatch(ax, ay, refX, refY);
            ASSERT_EQ(bad, -1) << target << ", world " << world << ", body " << bad << " of "
                               << planets.size() << ": " << ax[bad] << ", " << ay[bad]
                               << " instead of " << refX[bad] << ", " << refY[bad];
        }
    });
}

// Signs of zero are compared too: a body on the Sun with no other source gets +0.0, as does a
// destroyed body, and two coincident bodies add nothing to each other.
TEST_F(KernelsTest, ZeroAccelerationsArePositiveZero) {
    planets = {makeBody(sun.x, sun.y), makeBody(sun.x, sun.y), makeBody(-0.0, 10)};
    planets[2].destroyed = true;
    blackHoles = {makeBlackHole(sun.x, sun.y)};
    std::vector<double> ax, ay;
    computeAccelerations(ax, ay);
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(bits(ax[i]), bits(0.0)) << i;
        EXPECT_EQ(bits(ay[i]), bits(0.0)) << i;
    }
}

TEST_F(KernelsTest, ContactScanMatchesScalarPairLoopOnRandomWorlds) {
    forEachSimdTarget([](const char* target) {
        std::mt19937_64 rng(5150);
        int pushed = 0;
        for (int world = 0; world < 500; world++) {
            makeRandomWorld(rng, 50, 0);
            const std::vector<Planet> start = planets;
            reference::handleCollisions();
            const std::vector<Planet> expected = planets;
            planets = start;
            handleCollisions();
            ASSERT_EQ(firstDifference(expected, {}), "") << target << ", world " << world;
            for (std::size_t i = 0; i < planets.size(); i++) {
                pushed += bits(planets[i].x) != bits(start[i].x);
            }
        }
        EXPECT_GT(pushed, 1000) << "the worlds must overlap";
    });
}

// The handler may move either body of the pair it is handed, and the scan goes on with the moved
// positions: a later pair sees u where the handler left it, whether that is next to it in the
// same vector, in a later vector, or away from a body it overlapped before.
TEST_F(KernelsTest, ContactScanSeesPositionsTheHandlerMoved) {
    struct Scan {
        double* x;
        int mover;  // body the handler moves at the first contact
        double moveTo;
        std::vector<std::pair<int, int>> pairs;
    };
    struct Case {
        const char* name;
        int mover;
        double moveTo;
        double x12;  // body 12, normally alone
        std::vector<std::pair<int, int>> pairs;
    };
    // Twenty discs of radius 1 ten units apart on a line, body 1 overlapping body 0.
    const Case cases[] = {
        {"u onto the next body", 0, 20.5, 120, {{0, 1}, {0, 2}}},
        {"u onto a body in a later vector", 0, 150.5, 120, {{0, 1}, {0, 15}}},
        {"u away from a body it overlapped", 0, 1000, -1.5, {{0, 1}}},
        {"v onto a later body", 1, 170.5, 120, {{0, 1}, {1, 17}}},
    };
    const ContactHandler handle = [](void* context, int u, int v) {
        Scan& scan = *static_cast<Scan*>(context);
        if (scan.pairs.empty()) {
            scan.x[scan.mover] = scan.moveTo;
        }
        scan.pairs.emplace_back(u, v);
    };
    forEachSimdTarget([&](const char* target) {
        const int count = 20;
        const std::size_t size = static_cast<std::size_t>(paddedLength(count) + SIMD_PAD);
        for (const Case& c : cases) {
            std::vector<double> x(size, 0.0), y(size, 0.0), radius(size, 0.0);
            for (int i = 0; i < count; i++) {
                x[i] = 10.0 * i;
                radius[i] = 1;
            }
            x[1] = 1;
            x[12] = c.x12;
            Scan scan{x.data(), c.mover, c.moveTo, {}};
            scanContacts(x.data(), y.data(), radius.data(), count, handle, &scan);
            EXPECT_EQ(scan.pairs, c.pairs) << target << ", " << c.name;
        }
    });
}

// The pre-test may flag a body that is not captured, but must never clear one that is. Bodies
// are placed within a few units in the last place of the capture distance, where the test
// without a square root is closest to going wrong.
TEST_F(KernelsTest, CapturePreTestNeverClearsACapturedBody) {
    forEachSimdTarget([](const char* target) {
        std::mt19937_64 rng(31337);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        const int slots = paddedLength(50);
        std::vector<double> x(slots), y(slots), radius(slots), near(slots);
        int captured = 0, cleared = 0;
        for (int round = 0; round < 2000; round++) {
            const double holeX = 300 + 200 * unit(rng), holeY = 200 + 200 * unit(rng);
            const double holeRadius = (500 + 1000 * unit(rng)) / 500 * 1.5 + 1.5;
            for (int i = 0; i < slots; i++) {
                radius[i] = 0.5 + 2 * unit(rng);
                double reach = holeRadius + radius[i];
                const int steps = static_cast<int>(rng() % 9) - 4;
                for (int k = 0; k < std::abs(steps); k++) {
                    reach = std::nextafter(reach, steps < 0 ? 0.0 : 1e9);
                }
                const double angle = 6.283185307179586 * unit(rng);
                x[i] = holeX + std::cos(angle) * reach;
                y[i] = holeY + std::sin(angle) * reach;
            }
            markCaptureCandidates(slots, x.data(), y.data(), radius.data(), &holeX, &holeY,
                                  &holeRadius, 1, near.data());
            for (int i = 0; i < slots; i++) {
                const double dist =
                    std::sqrt((x[i] - holeX) * (x[i] - holeX) + (y[i] - holeY) * (y[i] - holeY));
                const bool isCaptured = dist < holeRadius + radius[i];
                captured += isCaptured;
                cleared += near[i] == 0.0;
                ASSERT_TRUE(!isCaptured || near[i] != 0.0) << target << ", round " << round;
            }
        }
        // Both outcomes occur, so the test would notice a pre-test that flags everything or
        // nothing.
        EXPECT_GT(captured, 10000);
        EXPECT_GT(cleared, 10000);
    });
}

// The whole integrator (accelerations, capture pre-test, contact scan) against the
// transcription, over frames with collisions, captures by the Sun and by black holes, growth
// and escapes, and living bodies whose values are no longer finite numbers.
TEST_F(KernelsTest, IntegratorMatchesScalarTranscriptionOnRandomWorlds) {
    forEachSimdTarget([](const char* target) {
        const double timeScales[] = {50, 10, 5, 1, 10000, 1.02};
        std::mt19937_64 rng(77);
        int destroyed = 0, capturesByHoles = 0, colourChanges = 0, notFinite = 0;
        for (int world = 0; world < 200; world++) {
            G = (world % 2 == 0) ? 100 : 1e5;
            timeScale = timeScales[world % 6];
            makeRandomWorld(rng, 50, 120);
            const std::vector<Planet> startBodies = planets;
            const std::vector<BlackHole> startHoles = blackHoles;

            reference::computeGravityAndUpdate();
            reference::computeGravityAndUpdate();
            const std::vector<Planet> refBodies = planets;
            const std::vector<BlackHole> refHoles = blackHoles;

            planets = startBodies;
            blackHoles = startHoles;
            computeGravityAndUpdate();
            computeGravityAndUpdate();
            ASSERT_EQ(firstDifference(refBodies, refHoles), "") << target << ", world " << world;

            for (std::size_t i = 0; i < planets.size(); i++) {
                const Planet& p = startBodies[i];
                notFinite += !p.destroyed && !(std::isfinite(p.x) && std::isfinite(p.y) &&
                                               std::isfinite(p.vx) && std::isfinite(p.vy) &&
                                               std::isfinite(p.mass) && std::isfinite(p.radius));
                destroyed += planets[i].destroyed && !startBodies[i].destroyed;
                colourChanges += planets[i].color != startBodies[i].color;
            }
            for (std::size_t k = 0; k < blackHoles.size(); k++) {
                capturesByHoles += blackHoles[k].mass > startHoles[k].mass;
            }
        }
        // The worlds must actually exercise what this test is about.
        EXPECT_GT(destroyed, 100);
        EXPECT_GT(capturesByHoles, 20);
        EXPECT_GT(colourChanges, 20);
        EXPECT_GT(notFinite, 50);
    });
}

// A body whose position stops being a number while its speed stays finite is caught only by the
// test of its distance from the Sun, and the random worlds reach that only by chance: a disc of
// infinite radius pushes the body level with it across by 0 x infinity. Far out, where a
// sub-step's move is lost in rounding, the two stay level until the push.
TEST_F(KernelsTest, IntegratorMatchesScalarTranscriptionWhenAPushLeavesNoNumber) {
    forEachSimdTarget([](const char* target) {
        const double far = 1e17;  // one unit in the last place is 16
        timeScale = 1;  // 20 sub-steps: a body left alive would pull on the others in the next
        planets = {makeBody(far, far), makeBody(far + 64, far),
                   makeBody(sun.x + 100, sun.y, 0, 100)};
        planets[1].radius = std::numeric_limits<double>::infinity();
        const std::vector<Planet> start = planets;
        reference::computeGravityAndUpdate();
        const std::vector<Planet> expected = planets;
        planets = start;
        computeGravityAndUpdate();
        ASSERT_EQ(firstDifference(expected, {}), "") << target;

        const Planet& pushed = planets[0];
        EXPECT_TRUE(std::isnan(pushed.y) && std::isfinite(pushed.vx) && std::isfinite(pushed.vy))
            << target << ": the push must leave a position that is not a number, a finite speed";
        EXPECT_TRUE(pushed.destroyed) << target;
        EXPECT_TRUE(planets[1].destroyed) << target;
        EXPECT_FALSE(planets[2].destroyed) << target;
        EXPECT_TRUE(std::isfinite(planets[2].x) && std::isfinite(planets[2].vy)) << target;
    });
}

// The second evaluation of a sub-step and the prediction of the next one, computed in one pass,
// against two separate passes, bit for bit, on every instruction set; the pass covers a part of
// the slots and leaves the rest alone.
TEST_F(KernelsTest, TwoEvaluationsInOnePassMatchTwoPasses) {
    forEachSimdTarget([](const char* target) {
        std::mt19937_64 rng(8128);
        std::uniform_real_distribution<double> unit(0.0, 1.0);
        for (int world = 0; world < 300; world++) {
            makeRandomWorld(rng, 50, 150);
            const int n = static_cast<int>(planets.size());
            const int padded = paddedLength(n);
            std::vector<double> x(padded), y(padded), alive(padded), gm(padded);
            std::vector<int> live;
            for (int i = 0; i < n; i++) {
                x[i] = planets[i].x;
                y[i] = planets[i].y;
                alive[i] = planets[i].destroyed ? 0.0 : 1.0;
                gm[i] = G * planets[i].mass;
                if (!planets[i].destroyed)
                    live.push_back(i);
            }
            std::vector<double> fixedX{sun.x}, fixedY{sun.y}, fixedGm{G * sun.mass};
            for (const BlackHole& bh : blackHoles) {
                fixedX.push_back(bh.x);
                fixedY.push_back(bh.y);
                fixedGm.push_back(G * bh.mass);
            }
            // Decayed, grown, or far off: the second masses need not resemble the first.
            std::vector<double> otherGm = fixedGm;
            for (double& v : otherGm) v = world % 3 == 0 ? v * BLACK_HOLE_DECAY : v * 4 * unit(rng);
            GravityInput in{};
            in.paddedCount = padded;
            in.x = x.data();
            in.y = y.data();
            in.alive = alive.data();
            in.gm = gm.data();
            in.live = live.data();
            in.liveCount = static_cast<int>(live.size());
            in.fixedX = fixedX.data();
            in.fixedY = fixedY.data();
            in.fixedGm = fixedGm.data();
            in.fixedCount = static_cast<int>(fixedX.size());
            GravityInput other = in;
            other.fixedGm = otherGm.data();
            const int begin = world % 2 == 0 ? 0 : SIMD_PAD * (padded / SIMD_PAD / 2);

            std::vector<double> ax(padded, 7.0), ay(padded, 7.0), otherAx(padded, 7.0),
                otherAy(padded, 7.0);
            accumulateAccelerationsTwiceOf(in, otherGm.data(), begin, padded, ax.data(), ay.data(),
                                           otherAx.data(), otherAy.data());
            std::vector<double> refX(padded, 7.0), refY(padded, 7.0), otherRefX(padded, 7.0),
                otherRefY(padded, 7.0);
            accumulateAccelerationsOf(in, begin, padded, refX.data(), refY.data());
            accumulateAccelerationsOf(other, begin, padded, otherRefX.data(), otherRefY.data());
            ASSERT_EQ(firstMismatch(ax, ay, refX, refY), -1) << target << ", world " << world;
            ASSERT_EQ(firstMismatch(otherAx, otherAy, otherRefX, otherRefY), -1)
                << target << ", world " << world << ", second masses";
        }
    });
}

}  // namespace
