// The world-to-screen mapping, its truncation and its inverse.
#include "render/view.h"

#include <gtest/gtest.h>

#include "render/scene.h"
#include "render_fixture.h"

using MappingTest = RenderTest;

// A body's disc is the plainest mapped point of a frame: its centre goes through the mapping
// and is truncated toward zero when handed to the surface.
TEST_F(MappingTest, BodyCentreIsZoomedAboutTheSunThenPannedAndTruncatedTowardZero) {
    struct Case {
        double mapScale, offsetX, offsetY;
        double x, y;
        int px, py;
    };
    const Case cases[] = {
        {1, 0, 0, 400, 300, 400, 300},    {1, 0, 0, 7.9, 3.2, 7, 3},
        {2, 0, 0, 600, 300, 500, 300},    {2, 8, 0, 600, 300, 508, 300},
        {1, 0, 0, -0.5, -1.7, 0, -1},      // toward zero, not toward minus infinity
        {3, 10, -20, 400, 300, 410, 280},  // the Sun's point stays put under zoom, moves with pan
        {4, -3, 5, 100, 700, 322, 405},   {0.5, 0, 0, 399.6, 300.3, 399, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapScale " << c.mapScale << " offset " << c.offsetX
                                        << "," << c.offsetY << " world " << c.x << "," << c.y);
        ops.clear();
        planets = {makeBody(c.x, c.y)};
        mapScale = c.mapScale;
        viewOffsetX = c.offsetX;
        viewOffsetY = c.offsetY;
        drawScene();
        const std::vector<DrawOp> body = bodyAndBlackHoleOps();
        ASSERT_EQ(body.size(), 2u);
        EXPECT_EQ(xy(body[0]), (std::array<int, 2>{c.px, c.py}));
        EXPECT_EQ(xy(body[1]), (std::array<int, 2>{c.px, c.py}));
    }
}

// Radii are divided by the zoom only; a disc below one pixel has radius 0, its ring keeps the
// truncated radius of its own.
TEST_F(MappingTest, BodyRadiiAreScaledByZoomAndTruncated) {
    struct Case {
        double mapScale, radius;
        int disc, ring;
    };
    const Case cases[] = {
        {1, 0.9, 0, 1},     // ring (0.9 + 0.6) = 1.5
        {0.25, 1.5, 6, 8},  // ring 2.1 / 0.25 = 8.4
        {10, 12, 1, 1},     // 1.2 and 1.26
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mapScale " << c.mapScale << " radius " << c.radius);
        ops.clear();
        planets = {makeBody(400, 300, 0, 0, c.radius)};
        mapScale = c.mapScale;
        viewOffsetX = 17;  // the pan plays no part in a radius
        drawScene();
        const std::vector<DrawOp> body = bodyAndBlackHoleOps();
        ASSERT_EQ(body.size(), 2u);
        EXPECT_EQ(body[0].args[2], c.disc);
        EXPECT_EQ(body[1].args[2], c.ring);
    }
}

TEST_F(MappingTest, ScreenToWorldIsTheExactInverse) {
    struct Case {
        double mapScale, offsetX, offsetY;
        double sx, sy;
        double x, y;
    };
    const Case cases[] = {
        {1, 0, 0, 123, 45, 123, 45},       {2, 8, 0, 508, 300, 600, 300},
        {0.5, -10, 20, 0, 0, 205, 140},    {100, 0, 0, 401, 299, 500, 200},
        {0.1, 30, 30, 430, 330, 400, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << "mapScale " << c.mapScale << " screen " << c.sx << "," << c.sy);
        mapScale = c.mapScale;
        viewOffsetX = c.offsetX;
        viewOffsetY = c.offsetY;
        const ScreenPoint w = screenToWorld(c.sx, c.sy);
        EXPECT_DOUBLE_EQ(w.x, c.x);
        EXPECT_DOUBLE_EQ(w.y, c.y);
        const ScreenPoint s = worldToScreen(w.x, w.y);
        EXPECT_DOUBLE_EQ(s.x, c.sx);
        EXPECT_DOUBLE_EQ(s.y, c.sy);
    }
}
