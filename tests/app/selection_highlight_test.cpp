// The yellow outline of the planet selected in the menu, counted in the pixels of the drawn
// frame: the default system at zoom 1, the menu opened and each planet clicked in turn.

#include <gtest/gtest.h>

#include "app/turn.h"
#include "app_fixture.h"
#include "render/view.h"

namespace {

constexpr COLORREF YELLOW_OUTLINE = 0x00FFFF;  // (255, 255, 0)

struct YellowAround {
    int count = 0;
    bool left = false, right = false, above = false, below = false;
};

// The yellow pixels of the surface within 5 pixels (each way) of a centre pixel, and on which
// sides of it they lie.
YellowAround yellowAround(int cx, int cy) {
    YellowAround found;
    for (int dy = -5; dy <= 5; dy++) {
        for (int dx = -5; dx <= 5; dx++) {
            if (getpixel(cx + dx, cy + dy) != YELLOW_OUTLINE)
                continue;
            found.count++;
            found.left = found.left || dx < 0;
            found.right = found.right || dx > 0;
            found.above = found.above || dy < 0;
            found.below = found.below || dy > 0;
        }
    }
    return found;
}

using SelectionHighlightTest = AppTest;

TEST_F(SelectionHighlightTest, SelectedPlanetShowsAYellowRingWhereverItsDiscAndRingRadiiDiffer) {
    hold({'E'});
    runTurn();
    ASSERT_TRUE(menuOpen);
    // Planets 0 and 5 start under the panel (x >= 420), where a click does not pick: pan the
    // view 104 pixels left, still at zoom 1, so that every planet can be clicked.
    hold({'D'});
    for (int i = 0; i < 13; i++) runTurn();
    ASSERT_EQ(viewOffsetX, -104);
    ASSERT_EQ(mapScale, 1.0);
    release();

    // At zoom 1 the disc's radius is the planet's radius and the ring's is 0.6 more, both
    // truncated. Planets 1 to 4 (radius 1.5 or 1.8) have a disc of 1 pixel and a ring of 2,
    // and the yellow shows between them: the whole thin circle of radius 1, 8 pixels. For
    // planets 0 (1.2), 5 and 6 (2.1) both radii truncate to the same value: the ring, drawn
    // right after the disc with the same pen, covers the yellow outline pixel for pixel.
    struct Case {
        int planet;
        bool ringVisible;
    };
    const Case cases[] = {{0, false}, {1, true},  {2, true}, {3, true},
                          {4, true},  {5, false}, {6, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "planet " << c.planet);
        const ScreenPoint s = worldToScreen(planets[c.planet].x, planets[c.planet].y);
        const int cx = static_cast<int>(s.x), cy = static_cast<int>(s.y);
        ASSERT_LT(cx, 420);
        cursorAt(cx, cy);
        hold({VK_LBUTTON});
        runTurn();
        release();
        ASSERT_EQ(selectedPlanet, c.planet);

        const YellowAround yellow = yellowAround(cx, cy);
        if (c.ringVisible) {
            // Most of the circumference, on every side of the centre.
            EXPECT_GE(yellow.count, 6);
            EXPECT_TRUE(yellow.left && yellow.right && yellow.above && yellow.below)
                << yellow.count << " yellow pixels on fewer than four sides";
        } else {
            EXPECT_EQ(yellow.count, 0);
        }
        // No other planet is outlined in yellow.
        for (int other = 0; other < 7; other++) {
            if (other == c.planet)
                continue;
            const ScreenPoint o = worldToScreen(planets[other].x, planets[other].y);
            EXPECT_EQ(yellowAround(static_cast<int>(o.x), static_cast<int>(o.y)).count, 0)
                << "planet " << other;
        }
    }
}

}  // namespace
