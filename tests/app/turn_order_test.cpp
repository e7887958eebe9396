// Whole turns with several keys held at once: each acts in its fixed place on what the ones
// before it left, the menu-mode controls after the global keys, the physics after both; and the
// pause that every key and button adds to its turn, in every mode.
#include <gtest/gtest.h>

#include <functional>
#include <iomanip>
#include <ostream>
#include <string>
#include <vector>

#include "app/turn.h"
#include "app_fixture.h"
#include "render/menu.h"

namespace {

// Planet 2 of the default system where it starts, (356.7, 332.3), seen at zoom 2 with the pan
// (24, 16); the click maps back to (356, 332), within picking range and left of the panel.
constexpr POINT PLANET_2_IN_VIEW{402, 332};

enum class Mode { Running, Paused, Menu, MenuPlacing, Manual };

const char* modeName(Mode mode) {
    switch (mode) {
        case Mode::Running:
            return "running";
        case Mode::Paused:
            return "paused";
        case Mode::Menu:
            return "menu";
        case Mode::MenuPlacing:
            return "menu, placing";
        case Mode::Manual:
            return "manual";
    }
    return "?";
}

void enterMode(Mode mode) {
    paused = mode == Mode::Paused;
    menuOpen = mode == Mode::Menu || mode == Mode::MenuPlacing;
    placingBlackHole = mode == Mode::MenuPlacing;
    manualOpen = mode == Mode::Manual;
}

void addActiveBlackHoles(int count) {
    for (int i = 0; i < count; i++) {
        blackHoles.push_back(makeBlackHole(10 + i, 20));
    }
}

int countAsteroids() {
    int asteroids = 0;
    for (const Planet& p : planets) {
        asteroids += p.isAsteroid ? 1 : 0;
    }
    return asteroids;
}

// What a turn leaves behind: the settings, the modes, the counts of the world, whether physics
// ran (planet 0 then holds one trail point more) and the pauses in their order.
struct TurnResult {
    double timeScale, mapScale, viewOffsetX, viewOffsetY;
    bool paused, menuOpen, manualOpen;
    int selected;
    bool placing;
    int bodies, asteroids, blackHoles;
    double sunRadius;
    int trailPoints;
    std::vector<int> sleeps;
    bool operator==(const TurnResult&) const = default;
};

void PrintTo(const TurnResult& r, std::ostream* os) {
    *os << std::setprecision(17) << "{timeScale " << r.timeScale << ", mapScale " << r.mapScale
        << ", offset (" << r.viewOffsetX << ", " << r.viewOffsetY << "), paused " << r.paused
        << ", menu " << r.menuOpen << ", manual " << r.manualOpen << ", selected " << r.selected
        << ", placing " << r.placing << ", bodies " << r.bodies << ", asteroids " << r.asteroids
        << ", black holes " << r.blackHoles << ", sun radius " << r.sunRadius << ", trail "
        << r.trailPoints << ", sleeps {";
    for (size_t i = 0; i < r.sleeps.size(); i++) {
        *os << (i > 0 ? ", " : "") << r.sleeps[i];
    }
    *os << "}}";
}

class TurnOrderTest : public AppTest {
   protected:
    TurnResult result() const {
        return {timeScale,
                mapScale,
                viewOffsetX,
                viewOffsetY,
                paused,
                menuOpen,
                manualOpen,
                selectedPlanet,
                placingBlackHole,
                static_cast<int>(planets.size()),
                countAsteroids(),
                static_cast<int>(blackHoles.size()),
                sun.radius,
                static_cast<int>(planets[0].trailX.size()),
                sleeps};
    }
};

TEST_F(TurnOrderTest, KeysHeldTogetherActInTableOrderThenMenuThenPhysics) {
    struct Case {
        const char* name;
        std::function<void()> before;  // on top of the view below, the default seven planets
        std::vector<int> keys;
        TurnResult after;
    };
    // Every case starts from time speed 7, zoom 2 and the pan (24, 16), running, nothing
    // selected, no black holes, the Sun at 7.5 (values that the keys visibly change), with the
    // cursor on planet 2.
    const Case cases[] = {
        {"Enter with W: the pan, then the restart undoes it, then physics on the new system",
         [] {},
         {VK_RETURN, 'W'},
         {50, 1, 0, 0, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {300, 5}}},
        {"Enter with right Shift and Left: the zoom, the restart, then the time speed",
         [] {},
         {VK_RETURN, VK_RSHIFT, VK_LEFT},
         {1, 1, 0, 0, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {300, 5}}},
        {"F with Enter: the asteroid is launched, then the restart removes it",
         [] {},
         {'F', VK_RETURN},
         {50, 1, 0, 0, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {200, 300, 5}}},
        {"Enter with E: the new system opens in the menu and does not move",
         [] { paused = true; },
         {VK_RETURN, 'E'},
         {50, 1, 0, 0, false, true, false, -1, false, 7, 0, 0, 7.5, 0, {300, 200, 5}}},
        {"M with Right: the zoom, then back to the Sun",
         [] {},
         {'M', VK_RIGHT},
         {7, 1, 0, 0, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {150, 5}}},
        {"M with A and S: the pans, then back to the Sun",
         [] {},
         {'M', 'A', 'S'},
         {7, 1, 0, 0, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {150, 5}}},
        {"Up with Down at the top speed: clamped, then slower",
         [] { timeScale = 10000; },
         {VK_UP, VK_DOWN},
         {10000 / 1.02, 2, 24, 16, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {5}}},
        {"Left with Right fully zoomed out: in, then out again",
         [] { mapScale = 100; },
         {VK_LEFT, VK_RIGHT},
         {7, 100 / 1.05 * 1.05, 24, 16, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {5}}},
        {"Up with right Shift and Left: faster, then 1",
         [] {},
         {VK_UP, VK_RSHIFT, VK_LEFT},
         {1, 2 / 1.05, 24, 16, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {5}}},
        {"right Shift with both arrows: 10000, then 1",
         [] {},
         {VK_RSHIFT, VK_LEFT, VK_RIGHT},
         {1, 2 / 1.05 * 1.05, 24, 16, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {5}}},
        {"F with Space: the new asteroid is reset to a planet",
         [] {},
         {'F', VK_SPACE},
         {7, 2, 24, 16, false, false, false, -1, false, 8, 0, 0, 7.5, 1, {200, 200, 5}}},
        {"Escape while paused: resumed, and physics runs in the same turn",
         [] { paused = true; },
         {VK_ESCAPE},
         {7, 2, 24, 16, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {200, 5}}},
        {"E with a click: the menu opens and the click picks in the same turn",
         [] {},
         {'E', VK_LBUTTON},
         {7, 2, 24, 16, false, true, false, 2, false, 7, 0, 0, 7.5, 0, {200, 200, 5}}},
        {"Escape with a click in the menu: closed first, so nothing is picked and physics runs",
         [] { menuOpen = true; },
         {VK_ESCAPE, VK_LBUTTON},
         {7, 2, 24, 16, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {200, 5}}},
        {"Q with a click in the menu: the manual replaces the menu, the selection stays",
         [] {
             menuOpen = true;
             selectedPlanet = 4;
         },
         {'Q', VK_LBUTTON},
         {7, 2, 24, 16, false, false, true, 4, false, 7, 0, 0, 7.5, 0, {200, 5}}},
        {"Space with a click in the menu: the reset clears the selection, then the click picks",
         [] {
             menuOpen = true;
             selectedPlanet = 4;
         },
         {VK_SPACE, VK_LBUTTON},
         {7, 2, 24, 16, false, true, false, 2, false, 7, 0, 0, 7.5, 0, {200, 200, 5}}},
        {"R with a picking click: the click picks, then the reset clears the selection",
         [] { menuOpen = true; },
         {'R', VK_LBUTTON},
         {7, 2, 24, 16, false, true, false, -1, false, 7, 0, 0, 7.5, 0, {200, 200, 5}}},
        {"N with a placing click at the limit: cleared, then placed",
         [] {
             menuOpen = true;
             placingBlackHole = true;
             addActiveBlackHoles(100);
         },
         {'N', VK_LBUTTON},
         {7, 2, 24, 16, false, true, false, -1, true, 7, 0, 1, 7.5, 0, {200, 300, 5}}},
        {"R with a placing click at the limit: cleared, then placed",
         [] {
             menuOpen = true;
             placingBlackHole = true;
             selectedPlanet = 2;
             addActiveBlackHoles(100);
         },
         {'R', VK_LBUTTON},
         {7, 2, 24, 16, false, true, false, -1, true, 7, 0, 1, 7.5, 0, {200, 300, 5}}},
        {"S with X in the menu at the largest Sun: the pan, the clamped growth, then the shrink",
         [] {
             menuOpen = true;
             sun.radius = 30;
         },
         {'S', 'X'},
         {7, 2, 24, 8, false, true, false, -1, false, 7, 0, 0, 30 / 1.1, 0, {100, 100, 5}}},
        {"M with S in the menu: the pan, back to the Sun, then the Sun grows",
         [] { menuOpen = true; },
         {'M', 'S'},
         {7, 1, 0, 0, false, true, false, -1, false, 7, 0, 0, 7.5 * 1.1, 0, {150, 100, 5}}},
        {"Enter with a placing click in the menu: the restart closes the menu, nothing is placed",
         [] {
             menuOpen = true;
             placingBlackHole = true;
             blackHoles.push_back(makeBlackHole(1, 1));
         },
         {VK_RETURN, VK_LBUTTON},
         {50, 1, 0, 0, false, false, false, -1, false, 7, 0, 0, 7.5, 1, {300, 5}}},
    };
    for (const Case& c : cases) {
        SetUp();
        timeScale = 7;
        mapScale = 2;
        viewOffsetX = 24;
        viewOffsetY = 16;
        c.before();
        input.keysDown = {c.keys.begin(), c.keys.end()};
        cursorAt(PLANET_2_IN_VIEW.x, PLANET_2_IN_VIEW.y);
        runTurn();
        EXPECT_EQ(result(), c.after) << c.name;
    }
}

TEST_F(TurnOrderTest, EveryKeyPausesItsTurnForItsTimeInEveryMode) {
    // Each row of both key tables alone: the pauses of the whole turn, the final 5 ms included,
    // outside the menu (running, paused, manual open) and with the menu open. The menu's own
    // keys pause only while the menu is open; S pans everywhere and resizes the Sun in the menu.
    struct Row {
        const char* name;
        std::vector<int> keys;
        std::vector<int> outsideMenu;
        std::vector<int> inMenu;
    };
    const Row rows[] = {
        {"Up", {VK_UP}, {5}, {5}},
        {"Down", {VK_DOWN}, {5}, {5}},
        {"Left", {VK_LEFT}, {5}, {5}},
        {"Right", {VK_RIGHT}, {5}, {5}},
        {"W", {'W'}, {5}, {5}},
        {"S", {'S'}, {5}, {100, 5}},
        {"A", {'A'}, {5}, {5}},
        {"D", {'D'}, {5}, {5}},
        {"M", {'M'}, {150, 5}, {150, 5}},
        {"F", {'F'}, {200, 5}, {200, 5}},
        {"Enter", {VK_RETURN}, {300, 5}, {300, 5}},
        {"right Shift and Right", {VK_RSHIFT, VK_RIGHT}, {5}, {5}},
        {"right Shift and Left", {VK_RSHIFT, VK_LEFT}, {5}, {5}},
        {"left Shift and Right", {VK_LSHIFT, VK_RIGHT}, {5}, {5}},
        {"Space", {VK_SPACE}, {200, 5}, {200, 5}},
        {"Escape", {VK_ESCAPE}, {200, 5}, {200, 5}},
        {"Q", {'Q'}, {200, 5}, {200, 5}},
        {"E", {'E'}, {200, 5}, {200, 5}},
        {"left button", {VK_LBUTTON}, {5}, {200, 5}},
        {"B", {'B'}, {5}, {200, 5}},
        {"N", {'N'}, {5}, {200, 5}},
        {"X", {'X'}, {5}, {100, 5}},
        {"R", {'R'}, {5}, {200, 5}},
    };
    for (const Row& row : rows) {
        for (Mode mode : {Mode::Running, Mode::Paused, Mode::Manual, Mode::Menu}) {
            SetUp();
            enterMode(mode);
            cursorAt(100, 100);
            input.keysDown = {row.keys.begin(), row.keys.end()};
            runTurn();
            EXPECT_EQ(sleeps, mode == Mode::Menu ? row.inMenu : row.outsideMenu)
                << row.name << ", " << modeName(mode);
        }
    }

    // The pauses that depend on more than the mode: refused actions still pause, the placing
    // click pauses longer than the picking one, and a menu button pauses after the ignored pick.
    struct Case {
        const char* name;
        Mode mode;
        std::function<void()> before;
        std::vector<int> keys;
        POINT cursor;
        std::vector<int> sleeps;
    };
    const Case cases[] = {
        {"a launch refused at fifty bodies",
         Mode::Running,
         [] { planets.resize(MAX_BODIES, makeBody(0, 0)); },
         {'F'},
         {100, 100},
         {200, 5}},
        {"a click on the panel is not a pick",
         Mode::Menu,
         [] {},
         {VK_LBUTTON},
         {600, 100},
         {200, 5}},
        {"a click on speed [+] of the selected planet",
         Mode::Menu,
         [] { selectedPlanet = 2; },
         {VK_LBUTTON},
         centreOf(SPEED_UP_BUTTON),
         {200, 200, 5}},
        {"a placing click", Mode::MenuPlacing, [] {}, {VK_LBUTTON}, {100, 100}, {300, 5}},
        {"a placing click refused at a hundred black holes",
         Mode::MenuPlacing,
         [] { addActiveBlackHoles(MAX_BLACK_HOLES); },
         {VK_LBUTTON},
         {100, 100},
         {300, 5}},
        {"B with a click, placing off: pick, switch, place",
         Mode::Menu,
         [] {},
         {'B', VK_LBUTTON},
         {100, 100},
         {200, 200, 300, 5}},
        // All global rows in order, the restart leaving the menu closed and placing off, so that
        // E opens the menu and then all seven menu rows act in order, the last placing.
        {"every key at once",
         Mode::Running,
         [] {},
         {VK_UP,     VK_DOWN,  VK_LEFT,   VK_RIGHT, 'W', 'S',        'A', 'D', 'M', 'F', VK_RETURN,
          VK_RSHIFT, VK_SPACE, VK_ESCAPE, 'Q',      'E', VK_LBUTTON, 'B', 'N', 'X', 'R'},
         {100, 100},
         {150, 200, 300, 200, 200, 200, 200, 200, 200, 200, 100, 100, 200, 300, 5}},
    };
    for (const Case& c : cases) {
        SetUp();
        enterMode(c.mode);
        c.before();
        cursorAt(c.cursor.x, c.cursor.y);
        input.keysDown = {c.keys.begin(), c.keys.end()};
        runTurn();
        EXPECT_EQ(sleeps, c.sleeps) << c.name;
    }
}

}  // namespace
