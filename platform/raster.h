// Aliased integer rasterisation into a buffer of 0x00RRGGBB pixels: lines, circle outlines,
// discs, rectangles and opaque bitmaps. Every shape is a closed formula over integer pixels, so
// clipping visits only the rows and columns on the buffer and paints exactly the pixels of the
// unclipped shape that lie there; the cost never depends on how large or how far away it is.
#pragma once

#include <cstddef>
#include <cstdint>

// Truncation toward zero; values beyond the 32-bit range saturate, NaN becomes INT32_MIN
// (the processor's own "integer indefinite"), so every double has a defined pixel value.
inline std::int32_t toPixel(double v) {
    if (v != v)
        return INT32_MIN;
    if (v >= 2147483647.0)
        return INT32_MAX;
    if (v <= -2147483648.0)
        return INT32_MIN;
    return static_cast<std::int32_t>(v);
}

// A colour 0x00BBGGRR (COLORREF) as the buffer stores it, 0x00RRGGBB; the swap is its own
// inverse.
inline std::uint32_t toRgb(std::uint32_t colorref) {
    return ((colorref & 0xFFu) << 16) | (colorref & 0xFF00u) | ((colorref >> 16) & 0xFFu);
}

// A pixel buffer: width * height pixels, row-major, each 0x00RRGGBB.
struct Canvas {
    std::uint32_t* pixels;
    int width;
    int height;
};

// An inclusive rectangle of pixels that a walk is restricted to.
struct ClipRect {
    std::int64_t xMin, yMin, xMax, yMax;
};

inline ClipRect canvasRect(const Canvas& canvas) {
    return {0, 0, canvas.width - 1, canvas.height - 1};
}

// The pixels of a line run along its major axis (x when |dx| >= |dy|, else y). At step t from
// the endpoint with the smaller major coordinate, the minor coordinate is
//     minor0 + floor((2 t dMinor + dMajor) / (2 dMajor)),
// the exact offset rounded half up, so both endpoints are painted and the pixel set does not
// depend on the order of the endpoints. A walk holds the part of that sequence inside a clip
// rectangle: the first pixel, how many follow, and the remainder of the division above.
struct LineWalk {
    std::int64_t major;  // first pixel along the major axis; each step adds 1
    std::int64_t minor;  // first pixel along the minor axis
    std::int64_t count;  // pixels in the walk, 0 when none of the line is inside
    std::int64_t rem;    // numerator remainder, always in [0, den)
    std::int64_t inc;    // 2 dMinor, added to rem per step
    std::int64_t den;    // 2 dMajor
    bool xMajor;
};

// Clips a line that may reach beyond the rectangle (exact 128-bit arithmetic).
LineWalk clipLineWalk(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                      const ClipRect& clip);

inline bool lineIsXMajor(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1) {
    const std::int64_t dx = std::int64_t{x1} - x0;
    const std::int64_t dy = std::int64_t{y1} - y0;
    return (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
}

inline LineWalk beginLineWalk(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                              const ClipRect& clip) {
    // Most segments (trail steps) lie wholly inside: no division, no wide arithmetic.
    const bool inside = x0 >= clip.xMin && x0 <= clip.xMax && x1 >= clip.xMin && x1 <= clip.xMax &&
                        y0 >= clip.yMin && y0 <= clip.yMax && y1 >= clip.yMin && y1 <= clip.yMax;
    if (!inside)
        return clipLineWalk(x0, y0, x1, y1, clip);
    std::int64_t dx = std::int64_t{x1} - x0;
    std::int64_t dy = std::int64_t{y1} - y0;
    const bool xMajor = (dx < 0 ? -dx : dx) >= (dy < 0 ? -dy : dy);
    if (xMajor) {
        if (dx < 0)
            return {x1, y1, 1 - dx, -dx, -2 * dy, -2 * dx, true};
        // A single point (dx = dy = 0) still needs a positive denominator.
        return {x0, y0, dx + 1, dx, 2 * dy, dx == 0 ? 2 : 2 * dx, true};
    }
    if (dy < 0)
        return {y1, x1, 1 - dy, -dy, -2 * dx, -2 * dy, false};
    return {y0, x0, dy + 1, dy, 2 * dx, 2 * dy, false};
}

// Calls plot(x, y) for each pixel of the walk, in order along the major axis.
template <class Plot>
inline void walkLine(LineWalk w, Plot&& plot) {
    // One loop for both orientations; the orientation is decided once, outside it.
    const auto walk = [&w](auto&& plotMajorMinor) {
        std::int64_t major = w.major;
        std::int64_t minor = w.minor;
        std::int64_t rem = w.rem;
        const std::int64_t inc = w.inc;
        const std::int64_t den = w.den;
        // |inc| <= den, so the minor coordinate moves by at most one pixel per step.
        for (std::int64_t i = 0; i < w.count; ++i, ++major) {
            plotMajorMinor(major, minor);
            rem += inc;
            if (rem >= den) {
                rem -= den;
                ++minor;
            } else if (rem < 0) {
                rem += den;
                --minor;
            }
        }
    };
    if (w.xMajor) {
        walk([&plot](std::int64_t major, std::int64_t minor) { plot(major, minor); });
    } else {
        walk([&plot](std::int64_t major, std::int64_t minor) { plot(minor, major); });
    }
}

// Calls plot(x, y) (both std::int64_t) for every pixel of the line from (x0, y0) to (x1, y1)
// that lies inside `clip`, each once.
template <class Plot>
inline void forEachLinePixel(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1,
                             const ClipRect& clip, Plot&& plot) {
    walkLine(beginLineWalk(x0, y0, x1, y1, clip), plot);
}

// The line of thickness 1; inline, since trails draw millions of short segments per frame.
inline void rasterThinLine(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                           std::int32_t y1, std::uint32_t color) {
    std::uint32_t* const px = canvas.pixels;
    const std::int64_t width = canvas.width;
    if (x0 == x1 && y0 == y1) {  // a slow body's trail repeats its pixel many times over
        if (x0 >= 0 && x0 < canvas.width && y0 >= 0 && y0 < canvas.height) {
            px[y0 * width + x0] = color;
        }
        return;
    }
    forEachLinePixel(x0, y0, x1, y1, canvasRect(canvas),
                     [=](std::int64_t x, std::int64_t y) { px[y * width + x] = color; });
}

// A pen of thickness t (below 1 counts as 1) is centred on the path it draws: it covers the
// path's own pixels, penOutside(t) pixels beyond them and penInside(t) pixels within. For
// thickness 2 that is the path and the pixels just outside it; an even pen leans outwards.
inline std::int64_t penOutside(int thickness) {
    return thickness > 1 ? thickness / 2 : 0;
}
inline std::int64_t penInside(int thickness) {
    return thickness > 1 ? (thickness - 1) / 2 : 0;
}

// Thickness t > 1 adds copies of the same line shifted along its minor axis, from
// penInside(t) pixels up (for a flat line) or left (for a steep one) to penOutside(t) pixels
// down or right: thickness 2 is the line and its copy one pixel down or right (a line has no
// outside, so it takes the side towards which a shape's outline grows at its bottom and right
// edges). The band has no gaps and contains the thin line.
void rasterLine(const Canvas& canvas, std::int32_t x0, std::int32_t y0, std::int32_t x1,
                std::int32_t y1, std::uint32_t color, int thickness);

// The disc of radius r is every pixel (x, y) with x² + y² <= r² + r about the centre, that is
// within r + 1/2; radius 0 is the centre pixel and a negative radius is empty. The interior of
// a disc is its pixels whose four neighbours all belong to it, and the path of the circle is
// the disc minus its interior: the thin ring of the disc's edge pixels. An outline of
// thickness t straddles that path: it is the disc of radius r + penOutside(t) minus the
// interior of the disc of radius r - penInside(t). Thickness 2 is the disc of radius r + 1
// minus the interior of disc r, the path and the ring just outside it, with no gaps; every
// thicker outline contains the thin one. A negative radius draws nothing at any thickness.
void rasterCircle(const Canvas& canvas, std::int32_t cx, std::int32_t cy, std::int32_t r,
                  std::uint32_t lineColor, int thickness);
// The disc's fill is the interior that its outline leaves, in `fillColor`: for thickness 1 and
// 2 the interior of disc r, so a thicker pen grows the shape rather than eating into it.
void rasterDisc(const Canvas& canvas, std::int32_t cx, std::int32_t cy, std::int32_t r,
                std::uint32_t fillColor, std::uint32_t lineColor, int thickness);
// The rectangle with the inclusive corners (left, top) and (right, bottom), in either order:
// its path is its outermost rows and columns. The outline straddles the path like a circle's:
// the rectangle grown by penOutside(t) on each side, minus the rectangle inside the path shrunk
// by penInside(t). What it leaves inside is filled with `fillColor`. Thickness 2 adds the rows
// and columns just outside the rectangle to its border.
void rasterRectangle(const Canvas& canvas, std::int32_t left, std::int32_t top, std::int32_t right,
                     std::int32_t bottom, std::uint32_t fillColor, std::uint32_t lineColor,
                     int thickness);
// Copies a w x h bitmap with its top-left pixel at (x, y), clipped to the canvas.
void rasterBitmap(const Canvas& canvas, std::int64_t x, std::int64_t y, const std::uint32_t* src,
                  int w, int h);
void rasterFill(const Canvas& canvas, std::uint32_t color);

// Largest w >= 0 with w² + dy² <= r² + r: half the width of row dy of the disc of radius r
// (the row spans centre - w .. centre + w), or -1 when the row misses the disc.
std::int64_t discHalfWidth(std::int64_t r, std::int64_t dy);
