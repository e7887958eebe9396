// The global keys in scripted turns: limits, Shift rows, pauses, modes and the restart.
#include "app/turn.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "app_fixture.h"
#include "physics/trails.h"

namespace {

using TurnTest = AppTest;

// Holds keys down in the fixture and runs either whole turns or just the global key handling, then
// checks the shared world: settings, view, modes, bodies and the recorded sleeps. Calls to runTurn
// cover keys, physics and the closing 5 ms sleep together, while direct calls to handleGlobalKeys
// leave out the physics and that sleep. The state is global, so looped cases either call SetUp
// again or overwrite the values they depend on. Several tests rest on the order in which keys held
// together act: Enter before Escape, then Q, then E.
TEST_F(TurnTest, HeldKeysReachTheirLimitsAfterTheRightNumberOfTurns) {
    struct Case {
        const char* name;
        int key;
        double* setting;
        double start;
        double limit;
        // The first turn whose step reaches the limit. Up multiplies by 1.02 a turn, and 50 *
        // 1.02^n first passes 10000 at n = 268; Right multiplies by 1.05, and 1.05^n first passes
        // 100 at n = 95.
        int turns;
    };
    const Case cases[] = {
        {"Up", VK_UP, &timeScale, 50, 10000, 268},
        {"Down", VK_DOWN, &timeScale, 50, 0.01, 431},
        {"Right", VK_RIGHT, &mapScale, 1, 100, 95},
        {"Left", VK_LEFT, &mapScale, 1, 0.1, 48},
    };
    for (const Case& c : cases) {
        *c.setting = c.start;
        hold({c.key});
        paused = true;  // the settings are the point here, not the motion
        // Starts at 1, so it runs one turn fewer than the count and leaves the last step for the
        // check below.
        for (int turn = 1; turn < c.turns; turn++) {
            runTurn();
        }
        EXPECT_NE(*c.setting, c.limit) << c.name << " one turn early";
        runTurn();
        // Exact equality holds only if the step that would overshoot is cut to the limit itself,
        // since the repeated factor does not land on it.
        EXPECT_EQ(*c.setting, c.limit) << c.name;
        runTurn();
        EXPECT_EQ(*c.setting, c.limit) << c.name << " stays at its limit";
        // A held key may change just one of the two settings, but both go back so that no case
        // inherits a value from the one before.
        timeScale = 50;
        mapScale = 1;
    }
}

// Validating builds (debug, sanitizer, fuzzer) check the world's invariants after every turn.
// Death tests run the statement in a child process, which WebAssembly cannot start: GoogleTest
// has none under Emscripten, and the web build's tests leave them out.
#if GTEST_HAS_DEATH_TEST
using TurnDeathTest = AppTest;
TEST_F(TurnDeathTest, ATurnLeavingAnInvariantBrokenStopsAValidatingBuild) {
#if !defined(QUILLMERE_VALIDATE) && defined(__SANITIZE_ADDRESS__)
    // A sanitizer build without the checks fails here instead of skipping, so losing them by a
    // change of build flags cannot go unnoticed.
    FAIL() << "the sanitizer build must check the invariants after every turn";
#elif !defined(QUILLMERE_VALIDATE)
    GTEST_SKIP() << "built without QUILLMERE_VALIDATE";
#else
    // In this style the child process runs the test again from its start instead of continuing
    // from a fork, so the lines before the death statement run in the child too.
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    runTurn();  // the world as the fixture builds it passes
    // Changes the Sun behind the program's back; the turn that follows must notice it in its
    // closing check.
    sun.mass = 1;
    // The pattern leaves the turn number open, as the message depends on how many turns were
    // counted before. The statement runs in the child, so this process survives the stop.
    EXPECT_DEATH(runTurn(), "invariant broken after turn [0-9]+: the Sun moved or changed mass");
#endif
}
#endif  // GTEST_HAS_DEATH_TEST

// Right Shift with an arrow jumps the time speed to an end value, 10000 or 1, and the same arrow
// still zooms by one step of 1.05. With Left Shift the speed stays at 50 and only the zoom acts.
TEST_F(TurnTest, OnlyRightShiftSetsTheTimeSpeedAndTheArrowStillZooms) {
    hold({VK_RSHIFT, VK_RIGHT});
    handleGlobalKeys();
    EXPECT_EQ(timeScale, 10000);
    EXPECT_DOUBLE_EQ(mapScale, 1.05);

    timeScale = 50;
    mapScale = 1;
    hold({VK_RSHIFT, VK_LEFT});
    handleGlobalKeys();
    EXPECT_EQ(timeScale, 1);
    EXPECT_DOUBLE_EQ(mapScale, 1 / 1.05);

    timeScale = 50;
    mapScale = 1;
    hold({VK_LSHIFT, VK_RIGHT});
    handleGlobalKeys();
    EXPECT_EQ(timeScale, 50);
    EXPECT_DOUBLE_EQ(mapScale, 1.05);
}

TEST_F(TurnTest, EachKeyActsAndPausesForItsTime) {
    struct Case {
        const char* name;
        int key;
        // Compared as a whole list, so an extra pause, a missing one or a different order fails. A
        // key that repeats smoothly leaves just the final 5.
        std::vector<int> sleeps;  // of the whole turn, the final 5 ms included
        // Captures nothing and reads the globals when called, so it must run after the turn and
        // before the next SetUp.
        std::function<bool()> acted;
    };
    const Case cases[] = {
        {"Up", VK_UP, {5}, [] { return timeScale == 7 * 1.02; }},
        {"Down", VK_DOWN, {5}, [] { return timeScale == 7 / 1.02; }},
        {"W", 'W', {5}, [] { return viewOffsetY == 24; }},
        {"S", 'S', {5}, [] { return viewOffsetY == 8; }},
        {"A", 'A', {5}, [] { return viewOffsetX == 32; }},
        {"D", 'D', {5}, [] { return viewOffsetX == 16; }},
        {"M", 'M', {150, 5}, [] { return viewOffsetX == 0 && viewOffsetY == 0 && mapScale == 1; }},
        {"F", 'F', {200, 5}, [] { return planets.size() == 8 && planets[7].isAsteroid; }},
        {"Enter", VK_RETURN, {300, 5}, [] { return viewOffsetX == 0 && timeScale == 50; }},
        {"Space", VK_SPACE, {200, 5}, [] { return selectedPlanet == -1 && !planets[2].destroyed; }},
        {"Escape", VK_ESCAPE, {200, 5}, [] { return paused; }},
        {"Q", 'Q', {200, 5}, [] { return manualOpen; }},
        {"E", 'E', {200, 5}, [] { return menuOpen; }},
    };
    for (const Case& c : cases) {
        // A fresh world for each key: the F case counts on seven planets, and the sleeps of an
        // earlier case must not remain in the list.
        SetUp();
        // The starting values differ from what the keys should leave, so a key that does nothing
        // fails its check. W, for example, moves the vertical offset from 16 to 24 and S moves it
        // to 8.
        viewOffsetX = 24;
        viewOffsetY = 16;
        mapScale = 3;
        timeScale = 7;
        selectedPlanet = 3;
        // Gives Space something to undo: it must restore this planet and drop the selection set
        // above.
        planets[2].destroyed = true;
        hold({c.key});
        runTurn();
        EXPECT_EQ(sleeps, c.sleeps) << c.name;
        EXPECT_TRUE(c.acted()) << c.name;
    }
}

TEST_F(TurnTest, EscapeHeldWithEnterRestartsThenPauses) {
    planets.push_back(makeBody(100, 100));
    blackHoles.push_back(makeBlackHole(50, 50));
    timeScale = 7;
    // With the menu open the order shows. Enter first closes the menu, so Escape finds none and
    // pauses; Escape first would only close the menu, and the game would end up running.
    menuOpen = true;
    selectedPlanet = 2;
    placingBlackHole = true;
    hold({VK_RETURN, VK_ESCAPE});
    handleGlobalKeys();
    // The planet added above made eight; the restart rebuilds the fixture's seven.
    EXPECT_EQ(planets.size(), 7u);
    EXPECT_TRUE(blackHoles.empty());
    EXPECT_EQ(timeScale, 50);
    EXPECT_FALSE(menuOpen);
    EXPECT_EQ(selectedPlanet, -1);
    EXPECT_FALSE(placingBlackHole);
    EXPECT_TRUE(paused);  // the restart cleared it, then Escape paused the new system
    EXPECT_EQ(sleeps, (std::vector<int>{300, 200}));
}

TEST_F(TurnTest, RestartPutsEveryChangedValueBackAndKeepsBothAnswers) {
    // Answers other than the fixture's, and the system they build, for comparison afterwards.
    G = 2500;
    planetCount = 12;
    initPlanets();
    // A copy, taken before any turn moves the bodies, because the rebuilt system is compared with
    // it field by field.
    const std::vector<Planet> initial = planets;

    enum class Overlay { MenuPaused, ManualPaused, Manual };
    for (Overlay overlay : {Overlay::MenuPaused, Overlay::ManualPaused, Overlay::Manual}) {
        // Starts each pass with bodies at their first positions and with empty trails, which the
        // counts asserted below depend on.
        planets = initial;
        // Asteroids, trails, a destroyed and a struck body, played through the keys and physics.
        hold({'F'});
        runTurn();
        runTurn();
        release();
        runTurn();
        // Twelve planets and one asteroid for each of the two turns with F held.
        ASSERT_EQ(planets.size(), 14u);
        // Three turns have run, each adding one trail point. This needs the game to be running,
        // which the restart of the previous pass ensures.
        ASSERT_EQ(planets[0].trailX.size(), 3u);
        planets[1].destroyed = true;
        planets[3].color = 0x64C8FF;
        // The Sun grown and a black hole placed in the menu, a planet selected, placing left on.
        hold({'E'});
        runTurn();
        hold({'S'});
        runTurn();
        runTurn();
        // The menu takes S as growth of the Sun by a factor of 1.1 a turn, so two turns give 7.5 *
        // 1.21 = 9.075.
        ASSERT_DOUBLE_EQ(sun.radius, 7.5 * 1.1 * 1.1);
        // Both inputs are held in one turn: B switches placing on and the click then places a hole
        // in that same turn.
        hold({'B', VK_LBUTTON});
        cursorAt(100, 100);
        runTurn();
        ASSERT_EQ(blackHoles.size(), 1u);
        blackHoles.push_back(makeBlackHole(50, 60, 0.5, false));
        selectedPlanet = 5;
        // The view and the time speed, each away from its start.
        timeScale = 321;
        mapScale = 4.5;
        viewOffsetX = 40;
        viewOffsetY = -24;
        // The three overlays set the flags directly: menu while paused, manual while paused, and
        // manual alone. One of menu and manual is open in each pass.
        paused = overlay != Overlay::Manual;
        menuOpen = overlay == Overlay::MenuPaused;
        manualOpen = !menuOpen;
        ASSERT_TRUE(placingBlackHole);

        // Drops the pauses of the turns played above, so that the list holds the restart's own 300
        // ms and nothing else.
        sleeps.clear();
        hold({VK_RETURN});
        handleGlobalKeys();

        const int mode = static_cast<int>(overlay);
        EXPECT_EQ(sleeps, std::vector<int>{300}) << mode;
        EXPECT_EQ(viewOffsetX, 0) << mode;
        EXPECT_EQ(viewOffsetY, 0) << mode;
        EXPECT_EQ(mapScale, 1.0) << mode;
        EXPECT_EQ(timeScale, 50.0) << mode;
        EXPECT_FALSE(paused) << mode;
        EXPECT_FALSE(menuOpen) << mode;
        EXPECT_FALSE(manualOpen) << mode;
        EXPECT_EQ(selectedPlanet, -1) << mode;
        EXPECT_FALSE(placingBlackHole) << mode;
        EXPECT_TRUE(blackHoles.empty()) << mode;
        EXPECT_EQ(sun.x, 400) << mode;
        EXPECT_EQ(sun.y, 300) << mode;
        EXPECT_EQ(sun.radius, 7.5) << mode;
        EXPECT_EQ(sun.mass, 10000) << mode;
        EXPECT_EQ(sun.color, 0x55FFFFu) << mode;
        // Both answers kept, and the fixed settings untouched.
        EXPECT_EQ(G, 2500) << mode;
        EXPECT_EQ(planetCount, 12) << mode;
        EXPECT_EQ(scale, 0.3) << mode;
        EXPECT_EQ(timeStep, 0.0001) << mode;
        // The same twelve bodies as the answers built at the start, bit for bit.
        ASSERT_EQ(planets.size(), 12u) << mode;
        for (size_t i = 0; i < planets.size(); i++) {
            const Planet& p = planets[i];
            const Planet& q = initial[i];
            // Plain equality without tolerance, so rebuilding from the same answers must repeat
            // the same arithmetic and give the same values.
            EXPECT_TRUE(p.x == q.x && p.y == q.y && p.vx == q.vx && p.vy == q.vy &&
                        p.radius == q.radius && p.mass == q.mass && p.color == q.color)
                << mode << " body " << i;
            EXPECT_TRUE(p.trailX.empty() && p.trailY.empty()) << mode << " body " << i;
            EXPECT_FALSE(p.destroyed || p.isAsteroid) << mode << " body " << i;
        }
    }
}

TEST_F(TurnTest, LaunchResetAndRestartActInEveryMode) {
    struct Mode {
        const char* name;
        bool paused, menuOpen, manualOpen;
    };
    const Mode modes[] = {{"running", false, false, false},
                          {"paused", true, false, false},
                          {"menu", false, true, false},
                          {"manual", false, false, true}};
    for (const Mode& m : modes) {
        SetUp();
        paused = m.paused;
        menuOpen = m.menuOpen;
        manualOpen = m.manualOpen;
        // Damage for Space to repair, set before the keys are tried in this mode.
        planets[3].destroyed = true;
        hold({'F'});
        handleGlobalKeys();
        EXPECT_EQ(planets.size(), 8u) << m.name;
        hold({VK_SPACE});
        handleGlobalKeys();
        EXPECT_FALSE(planets[3].destroyed) << m.name;
        // Space keeps the launched body in the list but turns it into an ordinary planet, so index
        // 7 is still valid here. Enter then brings the count back to seven.
        EXPECT_FALSE(planets[7].isAsteroid) << m.name;
        hold({VK_RETURN});
        handleGlobalKeys();
        EXPECT_EQ(planets.size(), 7u) << m.name;
        // Enter comes last because it closes every mode; the two keys before it must act with the
        // mode still set.
        EXPECT_FALSE(paused || menuOpen || manualOpen) << m.name;
    }
}

// One turn from a fresh world must move the first planet and add one trail point when no mode is
// set, and do neither in the other five combinations.
TEST_F(TurnTest, PhysicsRunsOnlyWithoutPauseMenuOrManual) {
    struct Mode {
        bool paused, menuOpen, manualOpen, moves;
    };
    const Mode modes[] = {{false, false, false, true}, {true, false, false, false},
                          {false, true, false, false}, {true, true, false, false},
                          {false, false, true, false}, {true, false, true, false}};
    for (const Mode& m : modes) {
        SetUp();
        paused = m.paused;
        menuOpen = m.menuOpen;
        manualOpen = m.manualOpen;
        const double x0 = planets[0].x;
        runTurn();
        EXPECT_EQ(planets[0].x != x0, m.moves);
        EXPECT_EQ(planets[0].trailX.size(), m.moves ? 1u : 0u);
    }
}

// The state of the three modes and the selection, as the transition table shows it.
struct ModeState {
    bool paused, menuOpen, manualOpen;
    int selected;
    // Compares all four members, so a transition that gets the modes right but loses the selection
    // still fails.
    bool operator==(const ModeState&) const = default;
};

// Escape closes an open menu or manual, and toggles the pause if neither is open. Closing the menu
// with Escape or E drops the selection; switching from menu to manual, or closing the manual,
// keeps it. In the menu with all three keys held, Escape closes it and clears the selection, Q
// opens the manual, and E replaces that with the menu, still with nothing selected.
TEST_F(TurnTest, EscapeQAndETransitionTable) {
    struct Case {
        const char* name;
        ModeState before;
        std::initializer_list<int> keys;
        ModeState after;
    };
    const Case cases[] = {
        {"running Escape", {false, false, false, -1}, {VK_ESCAPE}, {true, false, false, -1}},
        {"running Q", {false, false, false, -1}, {'Q'}, {false, false, true, -1}},
        {"running E", {false, false, false, -1}, {'E'}, {false, true, false, -1}},
        {"paused Escape", {true, false, false, -1}, {VK_ESCAPE}, {false, false, false, -1}},
        {"paused Q", {true, false, false, -1}, {'Q'}, {true, false, true, -1}},
        {"paused E", {true, false, false, -1}, {'E'}, {true, true, false, -1}},
        {"menu Escape", {false, true, false, 2}, {VK_ESCAPE}, {false, false, false, -1}},
        {"menu Q", {false, true, false, 2}, {'Q'}, {false, false, true, 2}},
        {"menu E", {false, true, false, 2}, {'E'}, {false, false, false, -1}},
        {"manual Escape", {false, false, true, 2}, {VK_ESCAPE}, {false, false, false, 2}},
        {"manual Q", {false, false, true, 2}, {'Q'}, {false, false, false, 2}},
        {"manual E", {false, false, true, 2}, {'E'}, {false, true, false, 2}},
        // Several at once act in the order Escape, Q, E, each on what the last one left.
        {"running Escape+Q", {false, false, false, -1}, {VK_ESCAPE, 'Q'}, {true, false, true, -1}},
        {"manual Escape+E", {false, false, true, -1}, {VK_ESCAPE, 'E'}, {false, true, false, -1}},
        {"menu Q+E", {false, true, false, 2}, {'Q', 'E'}, {false, true, false, 2}},
        {"menu Escape+Q+E",
         {false, true, false, 2},
         {VK_ESCAPE, 'Q', 'E'},
         {false, true, false, -1}},
    };
    for (const Case& c : cases) {
        // All four values are written for each case, so the cases need no fresh world and do not
        // depend on their order.
        paused = c.before.paused;
        menuOpen = c.before.menuOpen;
        manualOpen = c.before.manualOpen;
        selectedPlanet = c.before.selected;
        input.keysDown = c.keys;
        handleGlobalKeys();
        const ModeState after{paused, menuOpen, manualOpen, selectedPlanet};
        EXPECT_TRUE(after == c.after) << c.name << ": paused " << paused << " menu " << menuOpen
                                      << " manual " << manualOpen << " selected " << selectedPlanet;
    }
}

}  // namespace
