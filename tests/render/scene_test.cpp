// The scene's operations in order: Sun, trails, bodies, selection, black holes, status lines.
#include "render/scene.h"

#include <gtest/gtest.h>

#include <algorithm>

#include "render_fixture.h"

using SceneTest = RenderTest;

// The centre and radii differ in how they follow the view: at mapScale 0.5 the offset (20, -10)
// moves the centre from (400, 300) to (420, 290), so offsets count in screen pixels, while the
// radii double. Radii are truncated last: 12.3 gives 12, whereas scaling the already truncated
// disc of 7 by the same ratio would give 11.
TEST_F(SceneTest, ClearsThenDrawsTheSunAndItsTwoHalos) {
    struct Case {
        double mapScale, offsetX, offsetY;
        int cx, cy, disc, inner, outer;
    };
    const Case cases[] = {
        {1, 0, 0, 400, 300, 7, 9, 12},         // 7.5, 9.9, 12.3
        {0.5, 20, -10, 420, 290, 15, 19, 24},  // 15, 19.8, 24.6
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapScale " << c.mapScale);
        // The log keeps growing over successive drawScene calls, so without this the fixed indices
        // below would still read the first case's operations.
        ops.clear();
        mapScale = c.mapScale;
        viewOffsetX = c.offsetX;
        viewOffsetY = c.offsetY;
        drawScene();
        ASSERT_GE(ops.size(), 4u);
        EXPECT_EQ(ops[0].kind, DrawOpKind::ClearDevice);
        EXPECT_EQ(ops[1].kind, DrawOpKind::FillCircle);
        EXPECT_EQ(xyr(ops[1]), (std::array<int, 3>{c.cx, c.cy, c.disc}));
        EXPECT_EQ(ops[1].fillColor, 0x55FFFFu);
        EXPECT_EQ(ops[1].lineColor, 0x32C8FFu);
        EXPECT_EQ(ops[2].kind, DrawOpKind::Circle);
        EXPECT_EQ(xyr(ops[2]), (std::array<int, 3>{c.cx, c.cy, c.inner}));
        EXPECT_EQ(ops[2].lineColor, 0x64DCFFu);
        EXPECT_EQ(ops[3].kind, DrawOpKind::Circle);
        EXPECT_EQ(xyr(ops[3]), (std::array<int, 3>{c.cx, c.cy, c.outer}));
        EXPECT_EQ(ops[3].lineColor, 0x32C8FFu);
    }
}

// Point k of a test trail lies on its own pixel, so a segment's ends name the points joined.
static std::array<int, 2> trailPixel(int k) {
    // Rows hold 700 points, so k = 50000 lands on (350, 221). Two different k never share a pixel,
    // and the coordinates come from k alone, which lets the tests recompute them.
    return {50 + k % 700, 150 + k / 700};
}

static Planet bodyWithTrail(int points, COLORREF color) {
    Planet p = makeBody(100, 500, 0, 0, 1.5, 100, color);
    for (int k = 0; k < points; k++) {
        // The added half puts the point in the middle of its pixel, so truncation at scale 1 with
        // no offset gives back exactly trailPixel(k).
        p.trailX.push_back(trailPixel(k)[0] + 0.5);
        p.trailY.push_back(trailPixel(k)[1] + 0.5);
    }
    return p;
}

TEST_F(SceneTest, TrailsJoinEveryPointUpTo50000AndEverySecondPointAbove) {
    struct Case {
        int points;
        int segments;
        int step;
        int lastEnd;
    };
    // With n points and step s there are (n - 1) / s segments, rounded down. 50001 points join
    // indices 0, 2, ... 50000 in 25000 segments; the 50002nd point has the odd index 50001 and
    // stays unjoined, so the end is the same. A lastEnd of -1 is not read.
    const Case cases[] = {
        {0, 0, 1, -1},
        {1, 0, 1, -1},
        {2, 1, 1, 1},
        {50000, 49999, 1, 49999},
        {50001, 25000, 2, 50000},
        {50002, 25000, 2, 50000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.points << " points");
        ops.clear();
        planets = {bodyWithTrail(c.points, 0x3377AA)};
        // A thick outline and another colour left over from before must not reach the trail.
        setlinestyle(PS_SOLID, 2);
        setlinecolor(0x123456);
        drawScene();
        const std::vector<DrawOp> lines = opsOf(DrawOpKind::Line);
        ASSERT_EQ(static_cast<int>(lines.size()), c.segments);
        // Trails of no or one point leave lines empty, so lines[0] and lines.back() must not be
        // touched.
        if (c.segments == 0)
            continue;
        EXPECT_EQ((std::array<int, 2>{lines[0].args[0], lines[0].args[1]}), trailPixel(0));
        EXPECT_EQ((std::array<int, 2>{lines[0].args[2], lines[0].args[3]}), trailPixel(c.step));
        EXPECT_EQ((std::array<int, 2>{lines.back().args[2], lines.back().args[3]}),
                  trailPixel(c.lastEnd));
        // Each segment has to start where the one before ended. Together with the count and the
        // two checked ends this shows that the trail has no gap. The asserts stop at the first
        // break instead of reporting up to 49999 of them.
        for (std::size_t s = 0; s < lines.size(); s++) {
            ASSERT_EQ(lines[s].lineColor, 0x3377AAu);
            ASSERT_EQ(lines[s].lineThickness, 1);
            if (s > 0) {
                ASSERT_EQ(lines[s].args[0], lines[s - 1].args[2]);
                ASSERT_EQ(lines[s].args[1], lines[s - 1].args[3]);
            }
        }
    }
}

TEST_F(SceneTest, DestroyedBodyKeepsItsTrailButLosesDiscAndRing) {
    Planet living = bodyWithTrail(3, 0x0000FF);
    Planet lost = bodyWithTrail(3, 0x00FF00);
    // Moved away from the living body's (100, 500), so that a disc or ring drawn for the lost body
    // would show up by its position.
    lost.x = 250;
    lost.y = 260;
    lost.destroyed = true;
    planets = {living, lost};
    drawScene();

    const std::vector<DrawOp> lines = opsOf(DrawOpKind::Line);
    // Three points give two segments per body, drawn in the order of planets: 0 and 1 belong to
    // the living body, 2 and 3 to the lost one.
    ASSERT_EQ(lines.size(), 4u);
    EXPECT_EQ(lines[0].lineColor, 0x0000FFu);
    EXPECT_EQ(lines[3].lineColor, 0x00FF00u);

    const std::vector<DrawOp> body = bodyAndBlackHoleOps();
    ASSERT_EQ(body.size(), 2u);
    EXPECT_EQ(xy(body[0]), (std::array<int, 2>{100, 500}));
    EXPECT_EQ(xy(body[1]), (std::array<int, 2>{100, 500}));
}

TEST_F(SceneTest, SelectedPlanetIsOutlinedYellowAndThickOnlyWhileTheMenuIsOpen) {
    const COLORREF colors[] = {0x111111, 0x222222, 0x333333};
    for (const bool open : {true, false}) {
        SCOPED_TRACE(open ? "menu open" : "menu closed");
        ops.clear();
        planets = {makeBody(100, 100, 0, 0, 3, 100, colors[0]),
                   makeBody(200, 100, 0, 0, 3, 100, colors[1]),
                   makeBody(300, 100, 0, 0, 3, 100, colors[2])};
        // The selection stays at 1 in both rounds, so only menuOpen decides whether the highlight
        // appears.
        selectedPlanet = 1;
        menuOpen = open;
        drawScene();
        const std::vector<DrawOp> body = bodyAndBlackHoleOps();
        ASSERT_EQ(body.size(), 6u);
        for (int i = 0; i < 3; i++) {
            // Each living body adds two operations, disc then ring, so body 1 owns entries 2 and
            // 3.
            const DrawOp& disc = body[2 * i];
            const DrawOp& ring = body[2 * i + 1];
            const bool highlighted = open && i == 1;
            EXPECT_EQ(disc.kind, DrawOpKind::FillCircle);
            EXPECT_EQ(disc.fillColor, colors[i]);
            EXPECT_EQ(disc.lineColor, highlighted ? 0x00FFFFu : 0xFFFFFFu) << "body " << i;
            EXPECT_EQ(disc.lineThickness, highlighted ? 2 : 1) << "body " << i;
            EXPECT_EQ(ring.kind, DrawOpKind::Circle);
            // The highlight thickens the ring but leaves it in the body's own colour; only the
            // disc's outline turns yellow.
            EXPECT_EQ(ring.lineColor, colors[i]);
            EXPECT_EQ(ring.lineThickness, highlighted ? 2 : 1) << "body " << i;
        }
    }
}

TEST_F(SceneTest, ActiveBlackHolesOnlyWithRingsScaledFromTheUnroundedRadius) {
    blackHoles = {makeBlackHole(300, 200), makeBlackHole(350, 350, 500, false),
                  makeBlackHole(450, 250)};
    // The fractions are chosen so that the order of truncation shows. The first hole's 1.8 / 0.5 =
    // 3.6 gives rings of 5.4 and 7.2, drawn as 5 and 7.
    blackHoles[0].radius = 1.8;
    blackHoles[2].radius = 2.9;
    mapScale = 0.5;  // screen radii 3.6 and 5.8
    drawScene();
    const std::vector<DrawOp> holes = bodyAndBlackHoleOps();
    // Three operations for each of the two active holes; the inactive one in the middle of the
    // list adds none and does not end the loop early.
    ASSERT_EQ(holes.size(), 6u);
    // From the truncated core the rings would be 4, 6 and 7, 10.
    const std::array<int, 3> expected[] = {{200, 100, 3}, {200, 100, 5}, {200, 100, 7},
                                           {500, 200, 5}, {500, 200, 8}, {500, 200, 11}};
    for (int k = 0; k < 6; k++) EXPECT_EQ(xyr(holes[k]), expected[k]) << "op " << k;
    for (int h = 0; h < 2; h++) {
        // A hole's operations come as core, inner ring, outer ring, so the second hole starts at
        // entry 3.
        const DrawOp& core = holes[3 * h];
        EXPECT_EQ(core.kind, DrawOpKind::FillCircle);
        EXPECT_EQ(core.fillColor, 0x000000u);
        EXPECT_EQ(core.lineColor, 0x000064u);
        EXPECT_EQ(holes[3 * h + 1].kind, DrawOpKind::Circle);
        EXPECT_EQ(holes[3 * h + 1].lineColor, 0x0000C8u);
        EXPECT_EQ(holes[3 * h + 2].kind, DrawOpKind::Circle);
        EXPECT_EQ(holes[3 * h + 2].lineColor, 0x000096u);
    }
}

TEST_F(SceneTest, StatusLinesCountEveryBodyAndTheDestroyedOnes) {
    for (int i = 0; i < 10; i++) {
        planets.push_back(makeBody(100 + 20 * i, 200));
        planets.back().isAsteroid = i >= 7;
    }
    // One destroyed planet and one destroyed asteroid: both go into the destroyed count of 2, and
    // both still belong to the 10 bodies of the first line.
    planets[2].destroyed = true;
    planets[8].destroyed = true;
    G = 1234.6;
    timeScale = 2.5;
    drawScene();

    struct Line {
        int y;
        const char* text;
    };
    const Line lines[] = {
        {10, "G = 1235  时间流速: 2.50x  行星: 10"},
        {30, "WASD移动 M回太阳 F小行星 Enter重开"},
        {50, "ESC暂停  Shift+右10000x Shift+左1x  E菜单 Q手册"},
        {70, "毁灭: 2"},
    };
    for (const Line& l : lines) {
        const std::vector<DrawOp> found = textOps(l.text);
        ASSERT_EQ(found.size(), 1u) << l.text;
        EXPECT_EQ(xy(found[0]), (std::array<int, 2>{10, l.y}));
        EXPECT_EQ(found[0].textColor, 0xFFFFFFu);
        EXPECT_EQ(found[0].textHeight, 14);
        EXPECT_EQ(found[0].textFace, "宋体");
    }
}

// Measured with the real font at the largest values the first and last lines can show: the
// status lines and the pause banner stay left of the minimap's box (x = 690) and clear of each
// other.
TEST_F(SceneTest, StatusLinesStayClearOfTheMinimapAtTheirLargestValues) {
    for (int i = 0; i < MAX_BODIES; i++) {
        planets.push_back(makeBody(100 + 10 * i, 200));
        planets.back().destroyed = true;
    }
    G = 1e8;
    timeScale = 10000;
    paused = true;
    drawScene();
    // Recording ends here, so nothing drawn while measuring can join the scene's operations in
    // ops.
    recordDrawOps(nullptr);

    std::vector<TextBox> boxes;
    for (const DrawOp& op : opsOf(DrawOpKind::OutTextXY)) {
        // The minimap's caption belongs to the minimap's own area and would break the limit of x =
        // 690.
        if (op.text != "小地图")
            boxes.push_back(textBox(op));
    }
    // Four status lines and the banner, in drawing order; the indices below depend on that order.
    ASSERT_EQ(boxes.size(), 5u);
    EXPECT_EQ(boxes[0].text, "G = 100000000  时间流速: 10000.00x  行星: 50");
    EXPECT_EQ(boxes[3].text, "毁灭: 50");
    EXPECT_EQ(boxes[4].text, "=== 暂停 ===");
    expectInsideAndApart(boxes, {0, 0, 690, HEIGHT});
}

TEST_F(SceneTest, PauseBannerAndOverlaysFollowTheModes) {
    struct Case {
        bool paused, menu, manual;
        int bannerY;  // 0: no banner
    };
    // An open menu brings up the banner even when paused is false, and puts it at 110 instead of
    // 90. The manual suppresses it in every combination.
    const Case cases[] = {
        {false, false, false, 0}, {true, false, false, 90}, {false, true, false, 110},
        {true, true, false, 110}, {false, false, true, 0},  {true, false, true, 0},
        {true, true, true, 0},  // never reached by the keys; the manual wins
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "paused " << c.paused << " menu " << c.menu << " manual " << c.manual);
        ops.clear();
        paused = c.paused;
        menuOpen = c.menu;
        manualOpen = c.manual;
        drawScene();

        const std::vector<DrawOp> banners = textOps("=== 暂停 ===");
        ASSERT_EQ(banners.size(), c.bannerY ? 1u : 0u);
        if (c.bannerY) {
            EXPECT_EQ(xy(banners[0]), (std::array<int, 2>{10, c.bannerY}));
            EXPECT_EQ(banners[0].textColor, 0x64C8FFu);
            EXPECT_EQ(banners[0].textHeight, 14);
            EXPECT_EQ(banners[0].textFace, "宋体");
        }
        EXPECT_EQ(textOps("=== 使用手册 ===").size(), c.manual ? 1u : 0u);
        // The manual replaces the menu when both flags are set, so the menu's title must then be
        // missing.
        EXPECT_EQ(textOps("=== 控制菜单 ===").size(), c.menu && !c.manual ? 1u : 0u);
        // Nothing follows the manual; the menu's banner comes after its panel.
        if (c.manual) {
            EXPECT_EQ(ops.back().text, "按 Q 或 ESC 关闭手册");
        } else if (c.menu) {
            EXPECT_EQ(ops.back().text, "=== 暂停 ===");
        }
    }
}

// Only trails and bodies set a line style, so a thick outline on the last living body stays in
// force for the black holes, the minimap and the menu, and for the next frame's Sun.
TEST_F(SceneTest, ThickOutlineOfTheLastLivingBodyCarriesOver) {
    struct Case {
        int selected;
        bool menu;
        int carried;
    };
    // Body 2 is the last living one. Selecting it with the menu open leaves thickness 2 behind;
    // selecting body 1 does not, because body 2 then sets the thickness back to 1; with the menu
    // closed nothing is highlighted.
    const Case cases[] = {{2, true, 2}, {1, true, 1}, {2, false, 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "selected " << c.selected << " menu " << c.menu);
        // Line thickness outlives a frame, so the previous case's value would otherwise leak into
        // this one.
        resetDrawState();
        ops.clear();
        planets = {bodyWithTrail(2, 0x010203), makeBody(200, 100), makeBody(300, 100),
                   makeBody(350, 100)};
        planets[3].destroyed = true;  // the last entry is not the last living body
        blackHoles = {makeBlackHole(500, 500)};
        selectedPlanet = c.selected;
        menuOpen = c.menu;
        drawScene();

        std::vector<DrawOp> after;  // everything drawn after the bodies
        const std::vector<DrawOp> scene = bodyAndBlackHoleOps();
        // The first six entries are the disc and ring of the three living bodies; what remains is
        // the black hole's core and two rings, nine in all.
        after.insert(after.end(), scene.begin() + 6, scene.end());
        const std::vector<DrawOp> minimap = minimapOps();
        after.insert(after.end(), minimap.begin(), minimap.end());
        if (c.menu) {
            // The menu's panel is found by its exact rectangle, since other filled rectangles may
            // be in the log.
            const auto panel = std::find_if(ops.begin(), ops.end(), [](const DrawOp& op) {
                return op.kind == DrawOpKind::FillRectangle &&
                       op.args == std::array<int, 4>{420, 30, 780, 570};
            });
            ASSERT_NE(panel, ops.end());
            after.push_back(*panel);
        }
        ASSERT_EQ(scene.size(), 9u);
        for (const DrawOp& op : after) EXPECT_EQ(op.lineThickness, c.carried);

        // The drawing state is deliberately not reset before this second frame: its Sun, at
        // entries 1 to 3 after the clear, must still show the thickness left by the first.
        ops.clear();
        drawScene();
        for (int k = 1; k <= 3; k++) EXPECT_EQ(ops[k].lineThickness, c.carried) << "Sun op " << k;
        const std::vector<DrawOp> lines = opsOf(DrawOpKind::Line);
        ASSERT_EQ(lines.size(), 1u);
        // The trail sets its own thin style, so it stays at 1 even in the case where the Sun
        // before it was drawn at 2.
        EXPECT_EQ(lines[0].lineThickness, 1);
    }
}
