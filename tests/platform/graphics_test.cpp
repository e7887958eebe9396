// The drawing API: pixel conversion, state, the operation recorder, colours on the surface and
// the PNG writer, all on the off-screen surface.

#include "platform/graphics.h"

#include <SDL.h>
#include <SDL_image.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <string>
#include <vector>

#include "platform/testing.h"

namespace {

// Runs the drawing calls against the off-screen surface and checks them from two sides: the
// operations the recorder stores in ops, and the pixels that end up on the surface. SetUp gives
// every fixture test the initial draw state and a recorder bound to its own ops. Colours passed to
// the calls and returned by getpixel have red in the low byte, whereas surfacePixels has red in
// the high byte, so the expected constants differ between the two.
class GraphicsTest : public ::testing::Test {
   protected:
    void SetUp() override {
        setOffscreen(true);
        resetDrawState();
        recordDrawOps(&ops);
    }
    // The recorder points into this fixture, so it has to be detached before ops is destroyed.
    void TearDown() override { recordDrawOps(nullptr); }

    // Compares through getpixel, so c is given with red in the low byte, like the colours passed
    // to the setters.
    static int countPixels(COLORREF c) {
        int n = 0;
        for (int y = 0; y < HEIGHT; ++y)
            for (int x = 0; x < WIDTH; ++x) n += getpixel(x, y) == c;
        return n;
    }

    std::vector<DrawOp> ops;
};

TEST(ToPixel, TruncatesTowardZeroAndSaturates) {
    constexpr std::int32_t MAX32 = std::numeric_limits<std::int32_t>::max();
    constexpr std::int32_t MIN32 = std::numeric_limits<std::int32_t>::min();
    const double inf = std::numeric_limits<double>::infinity();
    struct Case {
        double in;
        std::int32_t out;
    };
    // Truncation comes before the range check: 2147483647.5 still becomes the maximum and
    // -2147483648.9 the minimum. -0.5 gives 0 where rounding down would give -1, and NaN goes to
    // the minimum.
    const Case cases[] = {
        {2.9, 2},
        {-2.9, -2},
        {-0.5, 0},
        {-1.7, -1},
        {0.0, 0},
        {std::nan(""), MIN32},
        {inf, MAX32},
        {-inf, MIN32},
        {1e12, MAX32},
        {-1e12, MIN32},
        {2147483647.5, MAX32},
        {2147483648.0, MAX32},
        {-2147483648.9, MIN32},
        {-2147483649.0, MIN32},
    };
    for (const Case& c : cases) EXPECT_EQ(toPixel(c.in), c.out) << c.in;
}

TEST_F(GraphicsTest, InitialStateAndResetState) {
    EXPECT_EQ(WIDTH, 800);
    EXPECT_EQ(HEIGHT, 600);
    // Line colour, thickness, text height and some pixels are changed first, so the checks after
    // initgraph show a real reset and not what SetUp left behind.
    setlinecolor(0x123456);
    setlinestyle(PS_SOLID, 2);
    settextstyle(22, 0, "宋体");
    fillrectangle(0, 0, 10, 10);
    initgraph(WIDTH, HEIGHT);  // off-screen: a fresh surface with the initial state
    const DrawState& s = drawState();
    EXPECT_EQ(s.lineColor, 0xFFFFFFu);
    EXPECT_EQ(s.fillColor, 0xFFFFFFu);
    EXPECT_EQ(s.textColor, 0xFFFFFFu);
    EXPECT_EQ(s.lineThickness, 1);
    EXPECT_EQ(countPixels(0), WIDTH * HEIGHT);
}

TEST_F(GraphicsTest, StatePersistsAcrossCallsUntilSetAgain) {
    setcolor(0x0000FF);  // line and text, not fill
    EXPECT_EQ(drawState().lineColor, 0x0000FFu);
    EXPECT_EQ(drawState().textColor, 0x0000FFu);
    EXPECT_EQ(drawState().fillColor, 0xFFFFFFu);

    setfillcolor(0x00FF00);
    setlinestyle(PS_SOLID, 2);
    line(0, 0, 10, 0);
    circle(50, 50, 5);
    settextcolor(0x808080);  // leaves the line colour alone
    fillcircle(100, 100, 5);
    setlinecolor(0xFF0000);  // leaves the thickness alone
    line(0, 20, 10, 20);

    // Setters record nothing; only the two lines, the circle and the filled circle do. Each entry
    // holds the state at its own call, so the later setlinecolor does not alter the first three.
    ASSERT_EQ(ops.size(), 4u);
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(ops[i].lineColor, 0x0000FFu) << i;
        EXPECT_EQ(ops[i].lineThickness, 2) << i;
        EXPECT_EQ(ops[i].fillColor, 0x00FF00u) << i;
    }
    EXPECT_EQ(ops[2].textColor, 0x808080u);
    EXPECT_EQ(ops[3].lineColor, 0xFF0000u);
    EXPECT_EQ(ops[3].lineThickness, 2);
}

TEST_F(GraphicsTest, RecorderCapturesOperationsTruncatedArgumentsStateAndText) {
    setlinecolor(0x32C8FF);
    setfillcolor(0x112233);
    settextcolor(0x64C8FF);
    settextstyle(14, 0, "宋体");
    cleardevice();
    line(7.9, -1.7, 100.5, 3.2);
    circle(-0.5, 2.9, 4.99);
    fillcircle(10.1, 20.9, 0.7);
    fillrectangle(1.5, 2.5, 30.9, -40.2);
    outtextxy(10.9, 90.2, "=== 暂停 ===");

    ASSERT_EQ(ops.size(), 6u);
    const DrawOpKind kinds[] = {DrawOpKind::ClearDevice,   DrawOpKind::Line,
                                DrawOpKind::Circle,        DrawOpKind::FillCircle,
                                DrawOpKind::FillRectangle, DrawOpKind::OutTextXY};
    // The state was set before cleardevice, so even the clear, which uses none of these colours,
    // carries them.
    for (std::size_t i = 0; i < ops.size(); ++i) {
        EXPECT_EQ(ops[i].kind, kinds[i]) << i;
        EXPECT_EQ(ops[i].lineColor, 0x32C8FFu) << i;
        EXPECT_EQ(ops[i].fillColor, 0x112233u) << i;
        EXPECT_EQ(ops[i].textColor, 0x64C8FFu) << i;
        EXPECT_EQ(ops[i].textHeight, 14) << i;
    }
    // Truncation works on each argument by itself and unused slots stay 0. A circle fills three
    // slots; its radius 4.99 becomes 4, and the 0.7 below becomes 0.
    EXPECT_EQ(ops[1].args, (std::array<int, 4>{7, -1, 100, 3}));
    EXPECT_EQ(ops[2].args, (std::array<int, 4>{0, 2, 4, 0}));
    EXPECT_EQ(ops[3].args, (std::array<int, 4>{10, 20, 0, 0}));
    // The corners are recorded as given: -40 stays the second y although it lies above the first.
    EXPECT_EQ(ops[4].args, (std::array<int, 4>{1, 2, 30, -40}));
    EXPECT_EQ(ops[5].args[0], 10);
    EXPECT_EQ(ops[5].args[1], 90);
    EXPECT_EQ(ops[5].text, "=== 暂停 ===");
    EXPECT_TRUE(ops[1].text.empty());

    recordDrawOps(nullptr);
    line(0, 0, 1, 1);
    EXPECT_EQ(ops.size(), 6u);
}

TEST_F(GraphicsTest, ColoursReachTheSurfaceAsRgb) {
    setlinecolor(0x32C8FF);  // (255, 200, 50)
    setfillcolor(0x000064);  // (100, 0, 0)
    fillcircle(400, 300, 10);
    // Pixels are stored row by row, so (x, y) is at y * WIDTH + x. The centre shows the fill, and
    // x = 410, one radius to the right, shows the outline.
    EXPECT_EQ(surfacePixels()[300 * WIDTH + 400], 0x640000u);
    EXPECT_EQ(surfacePixels()[300 * WIDTH + 410], 0xFFC832u);
    EXPECT_EQ(getpixel(410, 300), 0x32C8FFu);
    EXPECT_EQ(getpixel(400, 300), 0x000064u);
    cleardevice();
    EXPECT_EQ(countPixels(0), WIDTH * HEIGHT);
}

TEST_F(GraphicsTest, ExtremeDoublesDrawOnlyWhatLiesOnTheSurface) {
    const double nan = std::nan(""), inf = std::numeric_limits<double>::infinity();
    setlinecolor(0x0000FF);
    line(nan, nan, nan, 5);      // (INT32_MIN, INT32_MIN) - (INT32_MIN, 5): far off
    circle(1e300, -1e300, inf);  // centred at a far corner
    fillcircle(400, 300, -inf);  // negative radius: nothing
    fillcircle(400, 300, nan);
    fillrectangle(-inf, 599.5, inf, 1e20);  // only row 599
    // 599.5 truncates to 599 and the other edges saturate far outside, so only the outline's top
    // edge is visible. The fill, never set here and so still white, would begin at row 600. That
    // leaves exactly WIDTH pixels in the line colour.
    EXPECT_EQ(countPixels(0x0000FF), WIDTH);
    for (int x = 0; x < WIDTH; ++x) ASSERT_EQ(getpixel(x, 599), 0x0000FFu);

    cleardevice();
    line(-1e12, -1e12, 1e12, 1e12);  // the diagonal through the saturated corners
    // Both ends saturate to corners with x equal to y, so the line crosses the surface from (0, 0)
    // to (599, 599): one pixel a row, 600 in all.
    EXPECT_EQ(countPixels(0x0000FF), HEIGHT);
    EXPECT_EQ(getpixel(599, 599), 0x0000FFu);
}

TEST_F(GraphicsTest, SavesTheSurfaceAsPng) {
    setlinecolor(0x32C8FF);
    setfillcolor(0x00FF00);
    fillrectangle(10, 10, 20, 20);
    // mkstemp overwrites the six X's with a unique name and creates the file. The descriptor is
    // closed at once because saving and loading go by path.
    char path[] = "/tmp/quillmere_png_XXXXXX";
    const int fd = mkstemp(path);
    ASSERT_GE(fd, 0);
    close(fd);
    ASSERT_TRUE(saveSurfacePng(path));

    SDL_Surface* loaded = IMG_Load(path);
    ASSERT_NE(loaded, nullptr) << IMG_GetError();
    // The loader may return another pixel layout, so the image is converted to a known 32-bit one
    // before its pixels are read as integers.
    SDL_Surface* rgb = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    ASSERT_NE(rgb, nullptr);
    EXPECT_EQ(rgb->w, WIDTH);
    EXPECT_EQ(rgb->h, HEIGHT);
    auto at = [&](int x, int y) {
        // pitch counts bytes and can include padding, so the row is found in bytes before the
        // cast. The mask then drops the unused top byte.
        const auto* row = reinterpret_cast<const std::uint32_t*>(
            static_cast<const std::uint8_t*>(rgb->pixels) + y * rgb->pitch);
        return row[x] & 0xFFFFFFu;
    };
    EXPECT_EQ(at(10, 10), 0xFFC832u);
    EXPECT_EQ(at(15, 15), 0x00FF00u);
    EXPECT_EQ(at(25, 25), 0u);
    SDL_FreeSurface(rgb);
    std::remove(path);

    EXPECT_FALSE(saveSurfacePng("/nonexistent-dir/quillmere.png"));
}

TEST_F(GraphicsTest, ClearingToAPictureAndThePaintedBox) {
    std::vector<std::uint32_t> picture(std::size_t{WIDTH} * HEIGHT);
    // The multiplier is odd and there are fewer than 2^24 pixels, so the low 24 bits differ for
    // every pixel; a copy shifted by even one pixel would fail the comparison.
    for (std::size_t k = 0; k < picture.size(); k++)
        picture[k] = static_cast<std::uint32_t>(k * 2654435761u) & 0xFFFFFFu;
    cleardeviceFrom(picture.data());
    ASSERT_EQ(ops.size(), 1u);
    EXPECT_EQ(ops[0].kind, DrawOpKind::ClearDevice);
    EXPECT_TRUE(std::equal(picture.begin(), picture.end(), surfacePixels()));
    // A box with left greater than right is empty: clearing to a picture does not count as
    // painting.
    EXPECT_GT(paintedSinceClear().left, paintedSinceClear().right);

    // Every pixel that a shape changed lies inside the box, whatever the shape and thickness.
    std::srand(7);
    // The shape repeats every 5 rounds and the thickness every 2, so each of the ten pairings
    // comes up 20 times.
    for (int round = 0; round < 200; round++) {
        cleardeviceFrom(picture.data());
        setlinestyle(PS_SOLID, 1 + round % 2);
        setlinecolor(0x010203);
        setfillcolor(0x040506);
        settextcolor(0xFFFFFF);
        settextstyle(14, 0, "宋体");
        // x runs from -100 to 899 and y from -100 to 699, so shapes also start beyond each edge
        // and get clipped.
        const double x = std::rand() % 1000 - 100, y = std::rand() % 800 - 100;
        const double r = std::rand() % 120;
        switch (round % 5) {
            case 0:
                line(x, y, x + r - 60, y - r / 2);
                break;
            case 1:
                circle(x, y, r);
                break;
            case 2:
                fillcircle(x, y, r);
                break;
            case 3:
                // The second x is at or left of the first, so the box must also hold for swapped
                // corners.
                fillrectangle(x, y, x - r, y + r / 3);
                break;
            case 4:
                outtextxy(x, y, "小地图 G = 100");
                break;
        }
        const SurfaceBox box = paintedSinceClear();
        for (int py = 0; py < HEIGHT; py++) {
            for (int px = 0; px < WIDTH; px++) {
                const std::size_t k = std::size_t(py) * WIDTH + px;
                // Checked one way only: a changed pixel outside the box fails, but a box larger
                // than needed passes.
                if (surfacePixels()[k] != picture[k]) {
                    ASSERT_TRUE(px >= box.left && px <= box.right && py >= box.top &&
                                py <= box.bottom)
                        << "round " << round << " pixel " << px << "," << py;
                }
            }
        }
    }
    // The last round painted text, so this shows that a plain clear empties the box too.
    cleardevice();
    EXPECT_GT(paintedSinceClear().left, paintedSinceClear().right);
}

}  // namespace
