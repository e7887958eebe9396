// The menu-mode controls in scripted turns: picking, placing black holes, B, N, S, X and R.
#include <gtest/gtest.h>

#include "app/turn.h"
#include "app_fixture.h"

namespace {

class MenuControlsTest : public AppTest {
   protected:
    void SetUp() override {
        AppTest::SetUp();
        planets.clear();
        menuOpen = true;
    }
    // A left click at a client position, with placement as it stands.
    void clickAt(int x, int y) {
        cursorAt(x, y);
        hold({VK_LBUTTON});
        handleMenuControls();
        release();
    }
};

TEST_F(MenuControlsTest, PickingTakesTheNearestLivingBodyLeftOfThePanel) {
    struct Case {
        const char* name;
        std::vector<Planet> bodies;
        int clickX, clickY;
        int selectedBefore;
        int expected;
    };
    Planet destroyedNear = makeBody(300, 300);
    destroyedNear.destroyed = true;
    const Case cases[] = {
        {"centre of a body", {makeBody(300, 300)}, 300, 300, -1, 0},
        {"x 419 picks", {makeBody(419, 200)}, 419, 200, -1, 0},
        {"x 420 is ignored, selection kept", {makeBody(420, 200)}, 420, 200, 0, 0},
        {"x 420 is ignored at any height", {makeBody(420, 700)}, 420, 700, -1, -1},
        {"negative x picks", {makeBody(-3, 10)}, -3, 10, -1, 0},
        {"equal distances: lower index", {makeBody(297, 300), makeBody(303, 300)}, 300, 300, -1, 0},
        {"strictly nearer wins", {makeBody(296, 300), makeBody(303, 300)}, 300, 300, -1, 1},
        {"destroyed nearest is skipped", {destroyedNear, makeBody(303, 300)}, 300, 300, -1, 1},
        {"6 units away is out of range", {makeBody(306, 300)}, 300, 300, 0, -1},
        {"just inside 6 units", {makeBody(305.99, 300)}, 300, 300, -1, 0},
    };
    for (const Case& c : cases) {
        planets = c.bodies;
        selectedPlanet = c.selectedBefore;
        sleeps.clear();
        clickAt(c.clickX, c.clickY);
        EXPECT_EQ(selectedPlanet, c.expected) << c.name;
        EXPECT_EQ(sleeps, std::vector<int>{200}) << c.name;
    }
}

TEST_F(MenuControlsTest, PickingUsesTheInverseViewMapping) {
    // Zoomed in 10x and panned: the pick radius is 60 pixels on the screen.
    mapScale = 0.1;
    viewOffsetX = 20;
    viewOffsetY = -10;
    planets = {makeBody(390, 305)};
    // screen = (390 - 400) / 0.1 + 400 + 20 = 320; (305 - 300) / 0.1 + 300 - 10 = 340
    clickAt(320 + 59, 340);
    EXPECT_EQ(selectedPlanet, 0);
    clickAt(320 + 61, 340);
    EXPECT_EQ(selectedPlanet, -1);
}

TEST_F(MenuControlsTest, BAndTheLeftButtonTogether) {
    planets = {makeBody(100, 100)};
    cursorAt(100, 100);
    hold({VK_LBUTTON, 'B'});
    handleMenuControls();
    // Placing was off: the click picks, B turns placing on, then the same click places.
    EXPECT_EQ(selectedPlanet, 0);
    EXPECT_TRUE(placingBlackHole);
    ASSERT_EQ(blackHoles.size(), 1u);
    EXPECT_EQ(blackHoles[0].x, 100);
    EXPECT_EQ(blackHoles[0].y, 100);
    EXPECT_EQ(sleeps, (std::vector<int>{200, 200, 300}));

    // Placing on: B switches it off first, so the click neither picks nor places.
    selectedPlanet = -1;
    sleeps.clear();
    handleMenuControls();
    EXPECT_EQ(selectedPlanet, -1);
    EXPECT_FALSE(placingBlackHole);
    EXPECT_EQ(blackHoles.size(), 1u);
    EXPECT_EQ(sleeps, std::vector<int>{200});
}

TEST_F(MenuControlsTest, PlacementBuildsABlackHoleAtTheMappedPoint) {
    placingBlackHole = true;
    mapScale = 2;
    viewOffsetX = 8;
    clickAt(700, 650);  // the panel and beyond the window place too
    ASSERT_EQ(blackHoles.size(), 1u);
    const BlackHole& bh = blackHoles[0];
    EXPECT_EQ(bh.x, (700 - 400 - 8) * 2.0 + 400);
    EXPECT_EQ(bh.y, (650 - 300) * 2.0 + 300);
    EXPECT_DOUBLE_EQ(bh.radius, 1.5);
    EXPECT_EQ(bh.mass, 500);
    EXPECT_TRUE(bh.active);
    EXPECT_EQ(bh.color, 0u);
    EXPECT_EQ(sleeps, std::vector<int>{300});
}

TEST_F(MenuControlsTest, AHundredActiveBlackHolesRefuseMoreWhateverTheInactiveOnes) {
    placingBlackHole = true;
    for (int i = 0; i < 30; i++) {
        blackHoles.push_back(makeBlackHole(i, i, 0.5, false));
    }
    for (int i = 0; i < 100; i++) {
        blackHoles.push_back(makeBlackHole(i, 0));
    }
    sleeps.clear();
    clickAt(10, 10);
    EXPECT_EQ(blackHoles.size(), 130u);
    EXPECT_EQ(sleeps, std::vector<int>{300});  // refused, still followed by the pause

    blackHoles[77].active = false;
    clickAt(10, 10);
    EXPECT_EQ(blackHoles.size(), 131u);
    clickAt(10, 10);
    EXPECT_EQ(blackHoles.size(), 131u);
}

TEST_F(MenuControlsTest, SunRadiusClampsAfter15GrowsAnd17Shrinks) {
    hold({'S'});
    for (int press = 1; press <= 14; press++) {
        handleMenuControls();
        EXPECT_LT(sun.radius, 30) << press;
    }
    handleMenuControls();
    EXPECT_DOUBLE_EQ(sun.radius, 30);
    EXPECT_EQ(sleeps.back(), 100);

    initSun();
    hold({'X'});
    for (int press = 1; press <= 16; press++) {
        handleMenuControls();
        EXPECT_GT(sun.radius, 1.5) << press;
    }
    handleMenuControls();
    EXPECT_DOUBLE_EQ(sun.radius, 1.5);
}

TEST_F(MenuControlsTest, NClearsBlackHolesAndRAlsoResetsOrbits) {
    blackHoles = {makeBlackHole(1, 1), makeBlackHole(2, 2, 0.5, false)};
    hold({'N'});
    handleMenuControls();
    EXPECT_TRUE(blackHoles.empty());
    EXPECT_EQ(sleeps, std::vector<int>{200});

    planets = {makeBody(430, 300), makeBody(300, 300)};
    planets[1].destroyed = true;
    planets[1].trailX = {1, 2};
    planets[1].trailY = {1, 2};
    selectedPlanet = 0;
    blackHoles = {makeBlackHole(1, 1)};
    sleeps.clear();
    hold({'R'});
    handleMenuControls();
    EXPECT_EQ(selectedPlanet, -1);
    EXPECT_TRUE(blackHoles.empty());
    EXPECT_FALSE(planets[1].destroyed);
    EXPECT_TRUE(planets[1].trailX.empty());
    EXPECT_GT(planets[0].vy, 0);  // on its clockwise circular orbit
    EXPECT_EQ(sleeps, std::vector<int>{200});
}

TEST_F(MenuControlsTest, MenuControlsRunOnlyWhileTheMenuIsOpenAfterTheGlobalKeys) {
    // S pans in every mode, and grows the Sun as well while the menu is open.
    hold({'S'});
    runTurn();
    EXPECT_EQ(viewOffsetY, -8);
    EXPECT_DOUBLE_EQ(sun.radius, 7.5 * 1.1);

    // E closes the menu in the global keys, so the menu controls no longer run.
    hold({'E', 'S'});
    runTurn();
    EXPECT_FALSE(menuOpen);
    EXPECT_DOUBLE_EQ(sun.radius, 7.5 * 1.1);
}

}  // namespace
