// The integer rasteriser: pixel sets of lines, outlines, discs and rectangles as closed
// formulas, walked only over the rows and columns that lie on the buffer.
#include "platform/raster.h"

#include <algorithm>
#include <cmath>

namespace {

// Products of two 33-bit differences overflow 64 bits; GCC and Clang offer 128-bit integers.
__extension__ typedef __int128 Int128;

Int128 floorDiv(Int128 a, Int128 b) {  // b > 0
    Int128 q = a / b;
    if (a % b != 0 && a < 0)
        --q;
    return q;
}

Int128 ceilDiv(Int128 a, Int128 b) {  // b > 0
    Int128 q = a / b;
    if (a % b != 0 && a > 0)
        ++q;
    return q;
}

std::uint64_t isqrt(std::uint64_t n) {  // n < 2^63
    auto r = static_cast<std::uint64_t>(std::sqrt(static_cast<double>(n)));
    while (r * r > n) --r;
    while ((r + 1) * (r + 1) <= n) ++r;
    return r;
}

// Pixels of row dy of the disc of radius s whose four neighbours are all in that disc: the
// row spans centre - h .. centre + h, or nothing when h is -1.
std::int64_t interiorHalfWidth(std::int64_t s, std::int64_t dy) {
    const std::int64_t h =
        std::min({discHalfWidth(s, dy) - 1, discHalfWidth(s, dy - 1), discHalfWidth(s, dy + 1)});
    return std::max<std::int64_t>(h, -1);
}

void span(const Canvas& c, std::int64_t y, std::int64_t x0, std::int64_t x1, std::uint32_t color) {
    x0 = std::max<std::int64_t>(x0, 0);
    x1 = std::min<std::int64_t>(x1, c.width - 1);
    if (x0 > x1)
        return;
    std::uint32_t* row = c.pixels + y * c.width;
    std::fill(row + x0, row + x1 + 1, color);
}

void discRows(const Canvas& c, std::int32_t cx, std::int32_t cy, std::int32_t r, bool filled,
              std::uint32_t fillColor, std::uint32_t lineColor, int thickness) {
    if (r < 0)
        return;
    // The pen straddles the path: the outer disc reaches beyond r, the inner one stays within.
    const std::int64_t outer = std::int64_t{r} + penOutside(thickness);
    const std::int64_t s = std::int64_t{r} - penInside(thickness);
    const std::int64_t yLo = std::max<std::int64_t>(std::int64_t{cy} - outer, 0);
    const std::int64_t yHi = std::min<std::int64_t>(std::int64_t{cy} + outer, c.height - 1);
    for (std::int64_t y = yLo; y <= yHi; ++y) {
        const std::int64_t dy = y - cy;
        const std::int64_t w = discHalfWidth(outer, dy);
        const std::int64_t inner = interiorHalfWidth(s, dy);
        if (inner < 0) {
            span(c, y, std::int64_t{cx} - w, std::int64_t{cx} + w, lineColor);
            continue;
        }
        span(c, y, std::int64_t{cx} - w, std::int64_t{cx} - inner - 1, lineColor);
        if (filled)
            span(c, y, std::int64_t{cx} - inner, std::int64_t{cx} + inner, fillColor);
        span(c, y, std::int64_t{cx} + inner + 1, std::int64_t{cx} + w, lineColor);
    }
}

}  // namespace

std::int64_t discHalfWidth(std::int64_t r, std::int64_t dy) {
    if (r < 0)
        return -1;
    const std::int64_t ady = dy < 0 ? -dy : dy;
    if (ady > r)
        return -1;
    return static_cast<std::int64_t>(isqrt(static_cast<std::uint64_t>(r * r + r - ady * ady)));
}

LineWalk clipLineWalk(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      const ClipRect& clip) {
    const LineWalk none{0, 0, 0, 0, 0, 2, true};
    const bool xMajor = lineIsXMajor(x0, y0, x1, y1);
    // Name the axes: a is the major one, b the minor one; walk towards increasing a.
    std::int64_t a0 = xMajor ? x0 : y0, b0 = xMajor ? y0 : x0;
    std::int64_t a1 = xMajor ? x1 : y1, b1 = xMajor ? y1 : x1;
    if (a1 < a0) {
        std::swap(a0, a1);
        std::swap(b0, b1);
    }
    const std::int64_t aMin = xMajor ? clip.xMin : clip.yMin;
    const std::int64_t aMax = xMajor ? clip.xMax : clip.yMax;
    const std::int64_t bMin = xMajor ? clip.yMin : clip.xMin;
    const std::int64_t bMax = xMajor ? clip.yMax : clip.xMax;
    const std::int64_t bigD = a1 - a0;  // >= 0
    const std::int64_t d = b1 - b0;     // |d| <= bigD

    if (bigD == 0) {
        if (a0 < aMin || a0 > aMax || b0 < bMin || b0 > bMax)
            return none;
        return {a0, b0, 1, 0, 0, 2, xMajor};
    }

    // The steps t in [lo, hi] whose pixel lies inside the rectangle. The minor coordinate
    // b0 + floor((2 t d + D) / 2D) is monotonic in t, so each bound of the rectangle cuts the
    // range at one step, found by inverting that formula exactly.
    Int128 lo = std::max<std::int64_t>(0, aMin - a0);
    Int128 hi = std::min<std::int64_t>(bigD, aMax - a0);
    const Int128 bigD128 = bigD;
    const Int128 kLo = Int128{bMin} - b0;
    const Int128 kHi = Int128{bMax} - b0;
    if (d == 0) {
        if (kLo > 0 || kHi < 0)
            return none;
    } else if (d > 0) {
        lo = std::max(lo, ceilDiv(bigD128 * (2 * kLo - 1), Int128{2} * d));
        hi = std::min(hi, ceilDiv(bigD128 * (2 * kHi + 1), Int128{2} * d) - 1);
    } else {
        const Int128 e = -Int128{d};
        hi = std::min(hi, floorDiv(bigD128 * (1 - 2 * kLo), 2 * e));
        lo = std::max(lo, floorDiv(-bigD128 * (2 * kHi + 1), 2 * e) + 1);
    }
    if (lo > hi)
        return none;

    const Int128 den = 2 * bigD128;
    const Int128 num = 2 * lo * d + bigD128;
    const Int128 q = floorDiv(num, den);
    return {static_cast<std::int64_t>(a0 + lo),
            static_cast<std::int64_t>(b0 + q),
            static_cast<std::int64_t>(hi - lo + 1),
            static_cast<std::int64_t>(num - q * den),
            2 * d,
            2 * bigD,
            xMajor};
}

void rasterLine(const Canvas& c, std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                std::uint32_t color, int thickness) {
    if (thickness <= 1) {
        rasterThinLine(c, x0, y0, x1, y1, color);
        return;
    }
    std::uint32_t* const px = c.pixels;
    const std::int64_t width = c.width;
    // Walk the base line over every position whose shifted copies can reach the canvas, and
    // paint the copies that do.
    const std::int64_t before = penInside(thickness);
    const std::int64_t after = penOutside(thickness);
    const bool xMajor = lineIsXMajor(x0, y0, x1, y1);
    ClipRect clip = canvasRect(c);
    const std::int64_t limit = xMajor ? c.height - 1 : c.width - 1;
    if (xMajor) {
        clip.yMin -= after;
        clip.yMax += before;
    } else {
        clip.xMin -= after;
        clip.xMax += before;
    }
    forEachLinePixel(x0, y0, x1, y1, clip, [=](std::int64_t x, std::int64_t y) {
        const std::int64_t base = xMajor ? y : x;
        const std::int64_t from = std::max<std::int64_t>(base - before, 0);
        const std::int64_t to = std::min(base + after, limit);
        for (std::int64_t m = from; m <= to; ++m) {
            if (xMajor) {
                px[m * width + x] = color;
            } else {
                px[y * width + m] = color;
            }
        }
    });
}

void rasterCircle(const Canvas& c, std::int32_t cx, std::int32_t cy, std::int32_t r,
                  std::uint32_t lineColor, int thickness) {
    discRows(c, cx, cy, r, false, 0, lineColor, thickness);
}

void rasterDisc(const Canvas& c, std::int32_t cx, std::int32_t cy, std::int32_t r,
                std::uint32_t fillColor, std::uint32_t lineColor, int thickness) {
    discRows(c, cx, cy, r, true, fillColor, lineColor, thickness);
}

void rasterRectangle(const Canvas& c, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, std::uint32_t fillColor, std::uint32_t lineColor,
                     int thickness) {
    const std::int64_t pathL = std::min(left, right), pathR = std::max(left, right);
    const std::int64_t pathT = std::min(top, bottom), pathB = std::max(top, bottom);
    // The pen straddles the outermost rows and columns: it reaches `grow` pixels beyond them,
    // and the fill starts `shrink` pixels within.
    const std::int64_t grow = penOutside(thickness);
    const std::int64_t shrink = 1 + penInside(thickness);
    const std::int64_t l = pathL - grow, r = pathR + grow;
    const std::int64_t t = pathT - grow, b = pathB + grow;
    const std::int64_t innerL = pathL + shrink, innerR = pathR - shrink;
    const std::int64_t innerT = pathT + shrink, innerB = pathB - shrink;
    const std::int64_t yLo = std::max<std::int64_t>(t, 0);
    const std::int64_t yHi = std::min<std::int64_t>(b, c.height - 1);
    for (std::int64_t y = yLo; y <= yHi; ++y) {
        if (y < innerT || y > innerB || innerL > innerR) {
            span(c, y, l, r, lineColor);
        } else {
            span(c, y, l, innerL - 1, lineColor);
            span(c, y, innerL, innerR, fillColor);
            span(c, y, innerR + 1, r, lineColor);
        }
    }
}

void rasterBitmap(const Canvas& c, std::int64_t x, std::int64_t y, const std::uint32_t* src, int w,
                  int h) {
    const std::int64_t x0 = std::max<std::int64_t>(x, 0);
    const std::int64_t x1 = std::min<std::int64_t>(x + w, c.width);  // exclusive
    const std::int64_t y0 = std::max<std::int64_t>(y, 0);
    const std::int64_t y1 = std::min<std::int64_t>(y + h, c.height);
    if (x0 >= x1)
        return;
    for (std::int64_t row = y0; row < y1; ++row) {
        const std::uint32_t* from = src + (row - y) * w + (x0 - x);
        std::copy(from, from + (x1 - x0), c.pixels + row * c.width + x0);
    }
}

void rasterFill(const Canvas& c, std::uint32_t color) {
    std::fill(c.pixels, c.pixels + std::int64_t{c.width} * c.height, color);
}
