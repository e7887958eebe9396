// The world's invariants at and past their bounds, and the abort that names a broken one.
#include "world/invariants.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <limits>

#include "testing/world_fixture.h"

namespace {

constexpr double NaN = std::numeric_limits<double>::quiet_NaN();

// A world after start-up: the Sun, G, the default count and three bodies with trails.
class InvariantsTest : public WorldTest {
   protected:
    void SetUp() override {
        WorldTest::SetUp();
        for (int i = 0; i < 3; i++) {
            planets.push_back(makeBody(100 + 50 * i, 200));
            planets.back().trailX = {1, 2};
            planets.back().trailY = {3, 4};
        }
    }
};

TEST_F(InvariantsTest, EachInvariantHoldsAtItsBoundsAndBreaksJustPastThem) {
    struct Case {
        const char* name;
        std::function<void()> change;
        bool breaks;
    };
    const Case cases[] = {
        {"the world as it is", [] {}, false},
        {"50 bodies", [] { planets.resize(50); }, false},
        {"51 bodies", [] { planets.resize(51); }, true},
        {"100 active black holes and inactive ones beside them",
         [] {
             blackHoles.assign(100, makeBlackHole(0, 0));
             blackHoles.push_back(makeBlackHole(1, 1, 0.5, false));
         },
         false},
        {"101 active black holes", [] { blackHoles.assign(101, makeBlackHole(0, 0)); }, true},
        {"the last body selected", [] { selectedPlanet = 2; }, false},
        {"a destroyed body selected",
         [] {
             selectedPlanet = 1;
             planets[1].destroyed = true;
         },
         false},
        {"selection past the end", [] { selectedPlanet = 3; }, true},
        {"selection -2", [] { selectedPlanet = -2; }, true},
        {"menu and manual both open",
         [] {
             menuOpen = true;
             manualOpen = true;
         },
         true},
        {"trails of different lengths", [] { planets[2].trailY.push_back(5); }, true},
        {"time speed 0.01 and zoom 100",
         [] {
             timeScale = 0.01;
             mapScale = 100;
         },
         false},
        {"time speed 10000 and zoom 0.1",
         [] {
             timeScale = 10000;
             mapScale = 0.1;
         },
         false},
        {"time speed below 0.01", [] { timeScale = 0.0099; }, true},
        {"time speed above 10000", [] { timeScale = 10000.5; }, true},
        {"time speed not a number", [] { timeScale = NaN; }, true},
        {"zoom below 0.1", [] { mapScale = 0.099; }, true},
        {"zoom above 100", [] { mapScale = 100.5; }, true},
        {"Sun radius at 1.5", [] { sun.radius = 5 * scale; }, false},
        {"Sun radius at 30", [] { sun.radius = 100 * scale; }, false},
        {"Sun radius below 1.5", [] { sun.radius = 1.49; }, true},
        {"Sun radius above 30", [] { sun.radius = 30.01; }, true},
        {"the Sun moved", [] { sun.y = 301; }, true},
        {"the Sun changed mass", [] { sun.mass = 10001; }, true},
        {"G at 10 and count 1",
         [] {
             G = 10;
             planetCount = 1;
         },
         false},
        {"G at 1e8 and count 50",
         [] {
             G = 100000000;
             planetCount = 50;
         },
         false},
        {"G below 10", [] { G = 9.5; }, true},
        {"G above 1e8", [] { G = 100000001; }, true},
        {"count 0", [] { planetCount = 0; }, true},
        {"count 51", [] { planetCount = 51; }, true},
    };
    for (const Case& c : cases) {
        SetUp();
        c.change();
        const char* broken = brokenInvariant();
        EXPECT_EQ(broken != nullptr, c.breaks) << c.name << ": " << (broken ? broken : "holds");
        TearDown();
    }
}

TEST_F(InvariantsTest, OnlyLivingBodiesMustHoldNumbersAfterPhysics) {
    EXPECT_EQ(brokenAfterPhysics(), nullptr);
    planets[0].destroyed = true;
    planets[0].vy = NaN;
    EXPECT_EQ(brokenAfterPhysics(), nullptr);
    planets[1].x = NaN;
    EXPECT_NE(brokenAfterPhysics(), nullptr);
}

// Death tests run the statement in a child process, which WebAssembly cannot start: GoogleTest
// has none under Emscripten, and the web build's tests leave them out.
#if GTEST_HAS_DEATH_TEST
// How abort() ends a process: SIGABRT, or on Windows exit status 3.
#if defined(_WIN32)
const auto ABORTED = ::testing::ExitedWithCode(3);
#else
const auto ABORTED = ::testing::KilledBySignal(SIGABRT);
#endif

// A not-a-number body is looked for only when no mode halted physics in the turn.
using InvariantsDeathTest = InvariantsTest;
TEST_F(InvariantsDeathTest, CheckAbortsNamingTheTurnAndTheBrokenInvariant) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    planets[1].x = NaN;
    paused = true;
    checkInvariants(6);  // halted: the body is not checked
    paused = false;
    // abort(), not exit: fuzzers and debuggers stop at the fault.
    EXPECT_EXIT(checkInvariants(7), ABORTED,
                "invariant broken after turn 7: a living body holds a value");

    planets[1].x = 150;
    menuOpen = true;
    manualOpen = true;
    EXPECT_EXIT(checkInvariants(8), ABORTED,
                "invariant broken after turn 8: menu and manual both open");
}
#endif  // GTEST_HAS_DEATH_TEST

}  // namespace
