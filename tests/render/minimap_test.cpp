// The minimap: box, dots, caption and the drawing state it inherits.
#include "render/minimap.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

using MinimapTest = RenderTest;

TEST_F(MinimapTest, BoxDotsSunAndCaption) {
    // 150 world units are 40 minimap pixels with scale 0.3.
    planets = {
        makeBody(550, 300, 0, 0, 1.5, 100, 0x0000AA), makeBody(400, 225, 0, 0, 1.5, 100, 0x00AA00),
        makeBody(200, 300, 0, 0, 1.5, 100, 0xAA0000), makeBody(460, 330, 0, 0, 1.5, 100, 0x00AAAA)};
    planets[3].destroyed = true;
    drawMinimap();

    ASSERT_EQ(ops.size(), 6u);
    EXPECT_EQ(ops[0].kind, DrawOpKind::FillRectangle);
    EXPECT_EQ(ops[0].args, (std::array<int, 4>{690, 10, 790, 110}));
    EXPECT_EQ(ops[0].fillColor, 0x000000u);
    EXPECT_EQ(ops[0].lineColor, 0x3C3C3Cu);

    struct Dot {
        int x, y;
        COLORREF color;
    };
    // Right, above, and left of the box (686.67 truncated); the destroyed body gets none.
    const Dot dots[] = {{780, 60, 0x0000AA}, {740, 40, 0x00AA00}, {686, 60, 0xAA0000}};
    for (int k = 0; k < 3; k++) {
        const DrawOp& op = ops[1 + k];
        EXPECT_EQ(op.kind, DrawOpKind::FillCircle);
        EXPECT_EQ(xyr(op), (std::array<int, 3>{dots[k].x, dots[k].y, 1})) << "dot " << k;
        EXPECT_EQ(op.fillColor, dots[k].color);
        EXPECT_EQ(op.lineColor, 0x3C3C3Cu);
    }
    EXPECT_EQ(ops[4].kind, DrawOpKind::FillCircle);
    EXPECT_EQ(xyr(ops[4]), (std::array<int, 3>{740, 60, 3}));
    EXPECT_EQ(ops[4].fillColor, 0x32C8FFu);
    EXPECT_EQ(ops[4].lineColor, 0x3C3C3Cu);

    EXPECT_EQ(ops[5].kind, DrawOpKind::OutTextXY);
    EXPECT_EQ(ops[5].text, "小地图");
    EXPECT_EQ(xy(ops[5]), (std::array<int, 2>{695, 98}));
    EXPECT_EQ(ops[5].textColor, 0x505050u);
    EXPECT_EQ(ops[5].textHeight, 9);
    EXPECT_EQ(ops[5].textFace, "宋体");
}

// Each black-hole dot is outlined in the line colour the one before left behind: the box's
// border for the first, the ring colour for the later ones. The line style is never touched.
TEST_F(MinimapTest, BlackHoleDotsRingsAndInheritedOutlines) {
    blackHoles = {makeBlackHole(417, 280), makeBlackHole(500, 300, 500, false),
                  makeBlackHole(369.7, 341.1)};
    setlinestyle(PS_SOLID, 2);
    drawMinimap();

    // box, Sun, two dots with a ring each, caption
    ASSERT_EQ(ops.size(), 7u);
    const std::array<int, 2> centres[] = {{744, 54}, {731, 70}};  // 744.53, 54.67; 731.92, 70.96
    const COLORREF outlines[] = {0x3C3C3C, 0x000078};
    for (int h = 0; h < 2; h++) {
        const DrawOp& dot = ops[2 + 2 * h];
        const DrawOp& ring = ops[3 + 2 * h];
        EXPECT_EQ(dot.kind, DrawOpKind::FillCircle);
        EXPECT_EQ(xyr(dot), (std::array<int, 3>{centres[h][0], centres[h][1], 2}));
        EXPECT_EQ(dot.fillColor, 0x000050u);
        EXPECT_EQ(dot.lineColor, outlines[h]);
        EXPECT_EQ(ring.kind, DrawOpKind::Circle);
        EXPECT_EQ(xyr(ring), (std::array<int, 3>{centres[h][0], centres[h][1], 3}));
        EXPECT_EQ(ring.lineColor, 0x000078u);
    }
    for (const DrawOp& op : ops) EXPECT_EQ(op.lineThickness, 2);
}

TEST_F(MinimapTest, UnchangedByZoomAndPan) {
    planets = {makeBody(512.3, 250.8, 0, 0, 1.5, 100, 0x123456), makeBody(-80, 900)};
    blackHoles = {makeBlackHole(333.3, 111.1)};
    drawMinimap();
    const std::vector<DrawOp> before = ops;

    ops.clear();
    mapScale = 7;
    viewOffsetX = 123;
    viewOffsetY = -45;
    drawMinimap();
    ASSERT_EQ(ops.size(), before.size());
    for (std::size_t k = 0; k < ops.size(); k++) {
        EXPECT_EQ(ops[k].kind, before[k].kind) << "op " << k;
        EXPECT_EQ(ops[k].args, before[k].args) << "op " << k;
        EXPECT_EQ(ops[k].fillColor, before[k].fillColor) << "op " << k;
        EXPECT_EQ(ops[k].lineColor, before[k].lineColor) << "op " << k;
    }
}
