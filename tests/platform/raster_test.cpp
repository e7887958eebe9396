// The rasteriser against hand-computed pixels and against a brute-force evaluation of each
// shape's formula over every pixel of the canvas, for shapes far larger than the canvas too.

#include "platform/raster.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <random>
#include <set>
#include <utility>
#include <vector>

namespace {

constexpr int W = 800;
constexpr int H = 600;
constexpr std::uint32_t LINE = 0xFFC832;
constexpr std::uint32_t FILL = 0x2040A0;
constexpr std::int32_t MAX32 = std::numeric_limits<std::int32_t>::max();
constexpr std::int32_t MIN32 = std::numeric_limits<std::int32_t>::min();

__extension__ typedef __int128 Int128;

struct Image {
    std::vector<std::uint32_t> pixels = std::vector<std::uint32_t>(W * H, 0);
    Canvas canvas() { return {pixels.data(), W, H}; }
    std::uint32_t at(int x, int y) const { return pixels[y * W + x]; }
};

using PixelSet = std::set<std::pair<int, int>>;

PixelSet pixelsOf(const Image& img, std::uint32_t color) {
    PixelSet s;
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x)
            if (img.at(x, y) == color)
                s.insert({x, y});
    return s;
}

Int128 floorDiv(Int128 a, Int128 b) {
    Int128 q = a / b;
    return (a % b != 0 && a < 0) ? q - 1 : q;
}

// The line's minor coordinate at major coordinate `a`, straight from the formula, or nothing
// when `a` lies beyond the endpoints.
bool lineMinorAt(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, bool xMajor,
                 Int128 a, Int128* minor) {
    Int128 a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0, a1 = xMajor ? x1 : y1,
           b1 = xMajor ? y1 : x1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    if (a < a0 || a > a1)
        return false;
    const Int128 bigD = a1 - a0, d = b1 - b0;
    *minor = bigD == 0 ? b0 : b0 + floorDiv(2 * (a - a0) * d + bigD, 2 * bigD);
    return true;
}

// A pen of thickness t reaches (t - 1) / 2 pixels to one side of its path (inside a shape; up
// or left of a line) and t / 2 to the other (outside; down or right).
int penBefore(int t) {
    return (t - 1) / 2;
}
int penAfter(int t) {
    return t / 2;
}

// Every canvas pixel of the line, thickness t copies shifted along the minor axis: each pixel
// is tested against the formula's value for its column (or row).
PixelSet referenceLine(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1, int t) {
    const Int128 dx = Int128{x1} - x0, dy = Int128{y1} - y0;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    std::vector<Int128> minorAt(xMajor ? W : H);
    std::vector<bool> onLine(minorAt.size());
    for (std::size_t a = 0; a < minorAt.size(); ++a) {
        onLine[a] = lineMinorAt(x0, y0, x1, y1, xMajor, static_cast<Int128>(a), &minorAt[a]);
    }
    PixelSet s;
    for (int y = 0; y < H; ++y) {
        for (int x = 0; x < W; ++x) {
            const int a = xMajor ? x : y;
            if (!onLine[a])
                continue;
            const Int128 offset = (xMajor ? y : x) - minorAt[a];
            if (offset >= -penBefore(t) && offset <= penAfter(t))
                s.insert({x, y});
        }
    }
    return s;
}

bool inDisc(Int128 r, Int128 dx, Int128 dy) {
    return r >= 0 && dx * dx + dy * dy <= r * r + r;
}

bool inInterior(Int128 s, Int128 dx, Int128 dy) {
    return inDisc(s, dx, dy) && inDisc(s, dx - 1, dy) && inDisc(s, dx + 1, dy) &&
           inDisc(s, dx, dy - 1) && inDisc(s, dx, dy + 1);
}

// Per pixel: 0 outside, 1 outline, 2 fill. The outline straddles the circle's path (the disc
// minus its interior): it runs from the interior of a smaller disc out to a larger disc.
int referenceDiscPixel(std::int32_t cx, std::int32_t cy, std::int32_t r, int t, int x, int y) {
    const Int128 dx = Int128{x} - cx, dy = Int128{y} - cy;
    if (r < 0 || !inDisc(Int128{r} + penAfter(t), dx, dy))
        return 0;
    return inInterior(Int128{r} - penBefore(t), dx, dy) ? 2 : 1;
}

void expectLineMatchesReference(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                                int t) {
    SCOPED_TRACE(testing::Message() << "line (" << x0 << ", " << y0 << ") - (" << x1 << ", " << y1
                                    << ") thickness " << t);
    Image img;
    rasterLine(img.canvas(), x0, y0, x1, y1, LINE, t);
    const PixelSet expected = referenceLine(x0, y0, x1, y1, t);
    EXPECT_EQ(pixelsOf(img, LINE), expected);
    if (t == 1) {
        // The enumeration behind trail ownership visits exactly these pixels, each once.
        std::vector<std::pair<int, int>> visited;
        forEachLinePixel(x0, y0, x1, y1, canvasRect(img.canvas()),
                         [&](std::int64_t x, std::int64_t y) {
                             visited.push_back({static_cast<int>(x), static_cast<int>(y)});
                         });
        EXPECT_EQ(visited.size(), expected.size());
        EXPECT_EQ(PixelSet(visited.begin(), visited.end()), expected);
    }
}

void expectDiscMatchesReference(std::int32_t cx, std::int32_t cy, std::int32_t r, int t,
                                bool filled) {
    SCOPED_TRACE(testing::Message() << (filled ? "disc" : "circle") << " (" << cx << ", " << cy
                                    << ") r " << r << " thickness " << t);
    Image img;
    if (filled) {
        rasterDisc(img.canvas(), cx, cy, r, FILL, LINE, t);
    } else {
        rasterCircle(img.canvas(), cx, cy, r, LINE, t);
    }
    int mismatches = 0;
    for (int y = 0; y < H && mismatches < 5; ++y) {
        for (int x = 0; x < W && mismatches < 5; ++x) {
            const int ref = referenceDiscPixel(cx, cy, r, t, x, y);
            const std::uint32_t want = ref == 1 ? LINE : (ref == 2 && filled ? FILL : 0u);
            if (img.at(x, y) != want) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ") is " << std::hex << img.at(x, y)
                              << ", expected " << want;
                ++mismatches;
            }
        }
    }
}

TEST(RasterLine, PaintsTheRoundedPixelsOfEachColumnOrRow) {
    struct Case {
        std::int32_t x0, y0, x1, y1;
        int thickness;
        PixelSet expected;
    };
    const Case cases[] = {
        // x-major: the exact y 0.5 at x = 1 rounds up; reversed endpoints give the same set.
        {0, 0, 4, 2, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        {4, 2, 0, 0, 1, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2}}},
        // y-major going up and left.
        {10, 13, 9, 10, 1, {{10, 13}, {10, 12}, {9, 11}, {9, 10}}},
        {5, 5, 5, 5, 1, {{5, 5}}},
        // Thickness 2 adds the copy one pixel further along the minor axis.
        // clang-format off
        {0, 0, 4, 2, 2, {{0, 0}, {1, 1}, {2, 1}, {3, 2}, {4, 2},
                         {0, 1}, {1, 2}, {2, 2}, {3, 3}, {4, 3}}},
        // clang-format on
        {20, 0, 20, 2, 2, {{20, 0}, {20, 1}, {20, 2}, {21, 0}, {21, 1}, {21, 2}}},
        // Thickness 3 is centred: one copy on each side.
        // clang-format off
        {10, 10, 14, 12, 3, {{10, 9},  {11, 10}, {12, 10}, {13, 11}, {14, 11},
                             {10, 10}, {11, 11}, {12, 11}, {13, 12}, {14, 12},
                             {10, 11}, {11, 12}, {12, 12}, {13, 13}, {14, 13}}},
        // clang-format on
        // Clipped at the top-left corner: only the on-canvas end remains.
        {-3, -3, 1, 1, 1, {{0, 0}, {1, 1}}},
        {799, 599, 805, 599, 1, {{799, 599}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1 << " t" << c.thickness);
        Image img;
        rasterLine(img.canvas(), c.x0, c.y0, c.x1, c.y1, LINE, c.thickness);
        EXPECT_EQ(pixelsOf(img, LINE), c.expected);
    }
}

TEST(RasterLine, HugeLinesPaintExactlyTheirOnCanvasPixels) {
    struct Case {
        std::int32_t x0, y0, x1, y1;
    };
    const Case cases[] = {
        {MIN32, MIN32, MAX32, MAX32},  // the diagonal through the whole 32-bit plane
        {MIN32, MAX32, MAX32, MIN32},  // the other diagonal misses the canvas
        {MIN32, 7, MAX32, 300},        // nearly flat, crossing the canvas
        {123, MIN32, -77, MAX32},      // nearly vertical
        {MIN32, -1000000, 1000, 1300000000},
        {-2000000000, 650, 2000000000, -50},
        {MIN32, MIN32, MIN32, MIN32},
        {400, 300, MAX32, MAX32 / 3},  // one end on the canvas
        {-1, 0, 0, -1},                // diagonal just touching the corner's outside
        {-1, 600, 800, 0},
    };
    for (const Case& c : cases) {
        for (int t : {1, 2}) expectLineMatchesReference(c.x0, c.y0, c.x1, c.y1, t);
    }
    Image diagonal;
    rasterLine(diagonal.canvas(), MIN32, MIN32, MAX32, MAX32, LINE, 1);
    EXPECT_EQ(pixelsOf(diagonal, LINE).size(), 600u);
}

TEST(RasterLine, RandomLinesAroundTheCanvasMatchTheReference) {
    std::mt19937 rng(12345);
    std::uniform_int_distribution<int> xs(-900, 1700), ys(-700, 1300);
    for (int i = 0; i < 150; ++i) {
        expectLineMatchesReference(xs(rng), ys(rng), xs(rng), ys(rng), 1 + i % 3);
    }
}

TEST(RasterCircle, HandComputedShapes) {
    // Radius 2: rows +-2 span x -1..1, the three middle rows hold only x = +-2.
    Image ring;
    rasterCircle(ring.canvas(), 10, 10, 2, LINE, 1);
    const PixelSet expectedRing = {{9, 8},   {10, 8}, {11, 8},  {8, 9},  {12, 9},  {8, 10},
                                   {12, 10}, {8, 11}, {12, 11}, {9, 12}, {10, 12}, {11, 12}};
    EXPECT_EQ(pixelsOf(ring, LINE), expectedRing);

    Image dot;
    rasterDisc(dot.canvas(), 0, 0, 0, FILL, LINE, 1);
    EXPECT_EQ(pixelsOf(dot, LINE), (PixelSet{{0, 0}}));
    EXPECT_TRUE(pixelsOf(dot, FILL).empty());

    Image none;
    rasterDisc(none.canvas(), 50, 50, -1, FILL, LINE, 2);
    rasterCircle(none.canvas(), 50, 50, -1, LINE, 1);
    EXPECT_TRUE(pixelsOf(none, LINE).empty());
    EXPECT_TRUE(pixelsOf(none, FILL).empty());

    // Radius 1, outline 2 (a default planet's disc at zoom 1): the fill keeps the centre, the
    // only interior pixel of disc 1; the outline is the rest of disc 2 (x² + y² <= 6), the
    // 5 x 5 square without its corners: the 3 x 3 path and the ring just outside it.
    Image small;
    rasterDisc(small.canvas(), 40, 40, 1, FILL, LINE, 2);
    EXPECT_EQ(pixelsOf(small, FILL), (PixelSet{{40, 40}}));
    PixelSet smallBand;
    for (int y = 38; y <= 42; ++y) {
        for (int x = 38; x <= 42; ++x) {
            const bool corner = (x == 38 || x == 42) && (y == 38 || y == 42);
            if (!corner && !(x == 40 && y == 40))
                smallBand.insert({x, y});
        }
    }
    EXPECT_EQ(pixelsOf(small, LINE), smallBand);

    // Radius 3, outline 2: the fill is the interior of disc 3, as with a thin outline; the band
    // reaches out to disc 4 (x² + y² <= 20).
    Image disc;
    rasterDisc(disc.canvas(), 20, 20, 3, FILL, LINE, 2);
    Image thinDisc;
    rasterDisc(thinDisc.canvas(), 20, 20, 3, FILL, LINE, 1);
    EXPECT_EQ(pixelsOf(disc, FILL), pixelsOf(thinDisc, FILL));
    EXPECT_EQ(pixelsOf(disc, FILL).size(), 21u);
    const PixelSet band = pixelsOf(disc, LINE);
    EXPECT_EQ(band.size(), 69u - 21u);  // 69 pixels have x² + y² <= 20
    for (auto p : {std::pair{23, 20}, {22, 22}, {24, 20}, {23, 23}, {24, 22}, {20, 16}}) {
        EXPECT_EQ(band.count(p), 1u) << p.first << "," << p.second;
    }
    EXPECT_EQ(disc.at(25, 20), 0u);
    EXPECT_EQ(disc.at(24, 23), 0u);
}

TEST(RasterCircle, ThickOutlineStraddlesThePathAndMatchesTheReference) {
    std::mt19937 rng(777);
    std::uniform_int_distribution<int> cs(-300, 1100), rs(0, 700);
    for (int i = 0; i < 12; ++i) {
        const int cx = cs(rng), cy = cs(rng) - 100, r = i < 4 ? i : rs(rng);
        SCOPED_TRACE(testing::Message() << "circle (" << cx << ", " << cy << ") r " << r);
        // Thickness 2 holds the thin circle of radius r and the one just outside it, r + 1.
        Image thin, thinOutside, thick;
        rasterCircle(thin.canvas(), cx, cy, r, LINE, 1);
        rasterCircle(thinOutside.canvas(), cx, cy, r + 1, LINE, 1);
        rasterCircle(thick.canvas(), cx, cy, r, LINE, 2);
        const PixelSet thickSet = pixelsOf(thick, LINE);
        for (const auto& p : pixelsOf(thin, LINE)) ASSERT_EQ(thickSet.count(p), 1u);
        for (const auto& p : pixelsOf(thinOutside, LINE)) ASSERT_EQ(thickSet.count(p), 1u);
        expectDiscMatchesReference(cx, cy, r, 1, false);
        expectDiscMatchesReference(cx, cy, r, 2, true);
        expectDiscMatchesReference(cx, cy, r, 3, i % 2 == 0);
    }
}

TEST(RasterCircle, HugeCirclesPaintExactlyTheirOnCanvasPixels) {
    struct Case {
        std::int32_t cx, cy, r;
    };
    const Case cases[] = {
        {-1000000000, 1000000000, MAX32},        // the canvas lies wholly inside the disc
        {400, 300 - MAX32, MAX32},               // bottom of the ring crosses row 300
        {-1000000000, -1000000000, 1414214057},  // the ring crosses the canvas diagonally
        {MIN32, MIN32, MAX32},
        {MAX32, 300, MAX32},   // the leftmost column reaches x = 0
        {400, 300, 10000000},  // centred, far larger than the canvas
    };
    for (const Case& c : cases) {
        for (int t : {1, 2}) {
            expectDiscMatchesReference(c.cx, c.cy, c.r, t, false);
            expectDiscMatchesReference(c.cx, c.cy, c.r, t, true);
        }
    }
    Image crossing;
    rasterCircle(crossing.canvas(), -1000000000, -1000000000, 1414214057, LINE, 1);
    EXPECT_FALSE(pixelsOf(crossing, LINE).empty());
    Image inside;
    rasterDisc(inside.canvas(), -1000000000, 1000000000, MAX32, FILL, LINE, 1);
    EXPECT_EQ(pixelsOf(inside, FILL).size(), std::size_t{W} * H);
}

TEST(RasterRectangle, FillsInsideAndTheOutlineStraddlesTheBorder) {
    struct Case {
        std::int32_t l, t, r, b;
        int thickness;
    };
    const Case cases[] = {
        {10, 20, 15, 24, 1},
        {15, 24, 10, 20, 1},  // corners in either order
        {10, 20, 15, 24, 2},
        {15, 24, 10, 20, 2},
        {10, 20, 12, 21, 2},  // too thin for any fill
        {10, 20, 16, 26, 3},
        {-5, -5, 3, 2, 1},
        {0, 0, 5, 5, 2},  // the ring outside lies off the canvas
        {790, 590, MAX32, MAX32, 2},
        {MIN32, MIN32, MAX32, MAX32, 1},  // the whole canvas is fill
        {MIN32, MIN32, MAX32, MAX32, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.l << "," << c.t << "," << c.r << "," << c.b << " t" << c.thickness);
        Image img;
        rasterRectangle(img.canvas(), c.l, c.t, c.r, c.b, FILL, LINE, c.thickness);
        // The border rows and columns are the path; the pen reaches beyond and within them.
        const std::int64_t l = std::min(c.l, c.r), r = std::max(c.l, c.r);
        const std::int64_t t = std::min(c.t, c.b), b = std::max(c.t, c.b);
        const int out = penAfter(c.thickness), in = 1 + penBefore(c.thickness);
        for (int y = 0; y < H; ++y) {
            for (int x = 0; x < W; ++x) {
                const bool inside = x >= l - out && x <= r + out && y >= t - out && y <= b + out;
                const bool core = x >= l + in && x <= r - in && y >= t + in && y <= b - in;
                const std::uint32_t want = !inside ? 0u : (core ? FILL : LINE);
                ASSERT_EQ(img.at(x, y), want) << x << "," << y;
            }
        }
    }
}

TEST(RasterBitmap, CopiesTheClippedPart) {
    const std::uint32_t src[6] = {1, 2, 3, 4, 5, 6};  // 3 x 2
    Image img;
    rasterBitmap(img.canvas(), -1, 598, src, 3, 2);
    rasterBitmap(img.canvas(), 798, -1, src, 3, 2);
    EXPECT_EQ(img.at(0, 598), 2u);
    EXPECT_EQ(img.at(1, 599), 6u);
    EXPECT_EQ(img.at(798, 0), 4u);
    EXPECT_EQ(img.at(799, 0), 5u);
    std::size_t painted = 0;
    for (std::uint32_t p : img.pixels) painted += p != 0;
    EXPECT_EQ(painted, 6u);
}

}  // namespace
