#include "render/trails.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/graphics.h"
#include "platform/raster.h"
#include "render/view.h"
#include "world/world.h"

// Long trails join only every second point, which halves their line calls.
static constexpr int STEP_THRESHOLD = 50000;

static int stepFor(std::size_t trailSize) {
    return trailSize > STEP_THRESHOLD ? 2 : 1;
}

// What the layer holds of one body's trail: the points it has joined so far (all segments
// whose end lies below `size`), the values of its first and last point, by which a trail that
// was emptied, trimmed or replaced since is recognised, and the colour its pixels were given.
struct DrawnTrail {
    std::size_t size = 0;
    std::uint64_t firstX = 0, firstY = 0;
    std::uint64_t lastX = 0, lastY = 0;
    COLORREF color = 0;
};

// One byte per pixel: 0 for no trail, otherwise the owning body's index + 1.
static constexpr std::size_t MAX_LAYER_BODIES = 255;
static_assert(MAX_BODIES <= static_cast<int>(MAX_LAYER_BODIES));

// Pixels are composed in blocks of this many; a row holds a whole number of them.
static constexpr std::size_t BLOCK = 16;
static_assert(WIDTH % BLOCK == 0);

static constexpr std::size_t PIXELS = std::size_t{WIDTH} * HEIGHT;

struct TrailLayer {
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(PIXELS);
    // Each owned pixel's colour as the surface stores it and black (0) for every other pixel:
    // the trail picture a frame starts from. Repainted from the owners when a body changes
    // colour.
    std::vector<std::uint32_t> color = std::vector<std::uint32_t>(PIXELS);
    int rowLo = HEIGHT;  // rows that may hold owned pixels: rowLo .. rowHi
    int rowHi = -1;
    bool valid = false;
    std::uint64_t mapScale = 0, viewOffsetX = 0, viewOffsetY = 0;
    std::vector<DrawnTrail> drawn;                               // per body index
    std::array<std::uint32_t, MAX_LAYER_BODIES + 1> ownerRgb{};  // per owner, this frame
    bool enabled = true;
    bool framePrepared = false;  // clearForFrame has updated the layer for this frame
};

static TrailLayer layer;

void useTrailLayer(bool enabled) {
    layer.enabled = enabled;
}

// Doubles are compared by their bits: a NaN equals itself, so it does not force a rebuild in
// every frame, and a changed sign of zero merely rebuilds once.
static std::uint64_t bits(double v) {
    return std::bit_cast<std::uint64_t>(v);
}

static void drawTrailsStraightforward() {
    for (const Planet& p : planets) {
        const int trailSize = static_cast<int>(p.trailX.size());
        if (trailSize <= 1)
            continue;
        setlinecolor(p.color);
        setlinestyle(PS_SOLID, 1);
        const int step = stepFor(trailSize);
        const double* tx = p.trailX.data();
        const double* ty = p.trailY.data();
        ScreenPoint from = worldToScreen(tx[0], ty[0]);
        for (int j = step; j < trailSize; j += step) {
            const ScreenPoint to = worldToScreen(tx[j], ty[j]);
            line(from.x, from.y, to.x, to.y);
            from = to;
        }
    }
}

// The drawing state the straightforward pass leaves behind, set in the same order.
static void setTrailStyles() {
    for (const Planet& p : planets) {
        if (p.trailX.size() <= 1)
            continue;
        setlinecolor(p.color);
        setlinestyle(PS_SOLID, 1);
    }
}

static bool sameView() {
    return layer.mapScale == bits(mapScale) && layer.viewOffsetX == bits(viewOffsetX) &&
           layer.viewOffsetY == bits(viewOffsetY);
}

// True when the layer holds exactly the segments of the first `d.size` points of `p`, drawn with
// the step `p` needs now; then the layer only has to add the segments that end further on.
static bool onlyGrew(const Planet& p, const DrawnTrail& d) {
    if (d.size <= 1)
        return true;  // nothing of this body is in the layer
    const std::size_t n = p.trailX.size();
    if (n < d.size)
        return false;  // emptied or trimmed
    if (stepFor(n) != stepFor(d.size))
        return false;  // crossed the threshold of the step rule
    const std::size_t last = d.size - 1;
    return bits(p.trailX[0]) == d.firstX && bits(p.trailY[0]) == d.firstY &&
           bits(p.trailX[last]) == d.lastX && bits(p.trailY[last]) == d.lastY;
}

static bool needsRebuild() {
    if (!layer.valid || !sameView() || planets.size() < layer.drawn.size())
        return true;
    for (std::size_t i = 0; i < layer.drawn.size(); i++) {
        if (!onlyGrew(planets[i], layer.drawn[i]))
            return true;
    }
    return false;
}

static void clearLayer() {
    if (layer.rowLo <= layer.rowHi) {
        const std::size_t begin = std::size_t(layer.rowLo) * WIDTH;
        const std::size_t count = std::size_t(layer.rowHi - layer.rowLo + 1) * WIDTH;
        std::memset(layer.owner.data() + begin, 0, count);
        std::memset(layer.color.data() + begin, 0, count * sizeof(std::uint32_t));
    }
    layer.rowLo = HEIGHT;
    layer.rowHi = -1;
}

// Draws the segments of body `index` whose end point lies in [from, size), by the step rule of
// the whole trail. Within one pass bodies come in index order, so on a rebuild the later body
// simply overwrites and the colours are filled in afterwards; when growing, a pixel keeps the
// higher of its owners and takes that owner's colour at once.
template <bool REBUILD>
static void drawSegments(const Planet& p, std::size_t index, std::size_t from) {
    const std::size_t n = p.trailX.size();
    const std::size_t step = static_cast<std::size_t>(stepFor(n));
    std::size_t j = from < step ? step : (from + step - 1) / step * step;
    if (j >= n)
        return;
    const std::uint8_t id = static_cast<std::uint8_t>(index + 1);
    const std::uint32_t rgb = layer.ownerRgb[id];
    std::uint8_t* const owner = layer.owner.data();
    std::uint32_t* const color = layer.color.data();
    const ClipRect clip{0, 0, WIDTH - 1, HEIGHT - 1};
    const double* tx = p.trailX.data();
    const double* ty = p.trailY.data();
    int rowLo = layer.rowLo;
    int rowHi = layer.rowHi;
    const ScreenPoint a = worldToScreen(tx[j - step], ty[j - step]);
    std::int32_t ax = toPixel(a.x), ay = toPixel(a.y);
    for (; j < n; j += step) {
        const ScreenPoint b = worldToScreen(tx[j], ty[j]);
        const std::int32_t bx = toPixel(b.x), by = toPixel(b.y);
        // A segment within one pixel paints only the end of the segment before it, which this
        // body has already drawn (dense trails are mostly such steps).
        if (bx == ax && by == ay && j > step)
            continue;
        const LineWalk w = beginLineWalk(ax, ay, bx, by, clip);
        if (w.count > 0) {
            if (REBUILD) {
                // The rows are found afterwards; keeping them here slows the hot loop.
                walkLine(
                    w, [owner, id](std::int64_t x, std::int64_t y) { owner[y * WIDTH + x] = id; });
            } else {
                // The rows the segment may touch, bounded by the surface.
                const std::int32_t lo = ay < by ? ay : by;
                const std::int32_t hi = ay < by ? by : ay;
                if (lo < rowLo)
                    rowLo = lo < 0 ? 0 : lo;
                if (hi > rowHi)
                    rowHi = hi >= HEIGHT ? HEIGHT - 1 : hi;
                walkLine(w, [owner, color, id, rgb](std::int64_t x, std::int64_t y) {
                    const std::int64_t k = y * WIDTH + x;
                    if (owner[k] < id) {
                        owner[k] = id;
                        color[k] = rgb;
                    }
                });
            }
        }
        ax = bx;
        ay = by;
    }
    layer.rowLo = rowLo;
    layer.rowHi = rowHi;
}

static void remember(std::size_t i) {
    const Planet& p = planets[i];
    DrawnTrail& d = layer.drawn[i];
    d.size = p.trailX.size();
    d.color = p.color;
    if (d.size == 0)
        return;
    d.firstX = bits(p.trailX[0]);
    d.firstY = bits(p.trailY[0]);
    d.lastX = bits(p.trailX[d.size - 1]);
    d.lastY = bits(p.trailY[d.size - 1]);
}

// Gives every owned pixel its owner's current colour, after a rebuild or a change of colour,
// and narrows the row range to the rows that hold owned pixels.
static void repaintLayer() {
    const std::uint8_t* const owner = layer.owner.data();
    std::uint32_t* const color = layer.color.data();
    int rowLo = HEIGHT;
    int rowHi = -1;
    for (int y = layer.rowLo; y <= layer.rowHi; y++) {
        const std::size_t row = std::size_t(y) * WIDTH;
        bool owned = false;
        for (std::size_t k = row; k < row + WIDTH; k += 8) {
            std::uint64_t word;
            std::memcpy(&word, owner + k, sizeof word);
            if (word == 0)
                continue;
            owned = true;
            for (std::size_t b = k; b < k + 8; b++) color[b] = layer.ownerRgb[owner[b]];
        }
        if (owned) {
            if (rowLo == HEIGHT)
                rowLo = y;
            rowHi = y;
        }
    }
    layer.rowLo = rowLo;
    layer.rowHi = rowHi;
}

static void updateLayer() {
    layer.ownerRgb[0] = 0;
    for (std::size_t i = 0; i < planets.size(); i++) {
        layer.ownerRgb[i + 1] = toRgb(planets[i].color);
    }
    const bool rebuild = needsRebuild();
    if (rebuild) {
        clearLayer();
        layer.drawn.assign(planets.size(), DrawnTrail{});
        layer.mapScale = bits(mapScale);
        layer.viewOffsetX = bits(viewOffsetX);
        layer.viewOffsetY = bits(viewOffsetY);
        layer.valid = true;
    } else {
        bool recolored = false;
        for (std::size_t i = 0; i < layer.drawn.size(); i++) {
            if (layer.drawn[i].size > 1 && layer.drawn[i].color != planets[i].color)
                recolored = true;
        }
        if (recolored)
            repaintLayer();
        layer.drawn.resize(planets.size());  // new bodies start with nothing drawn
    }
    for (std::size_t i = 0; i < planets.size(); i++) {
        if (rebuild) {
            drawSegments<true>(planets[i], i, 0);
        } else {
            drawSegments<false>(planets[i], i, layer.drawn[i].size);
        }
        remember(i);
    }
    if (rebuild) {
        layer.rowLo = 0;
        layer.rowHi = HEIGHT - 1;
        repaintLayer();
    }
}

// Paints every owned pixel of `box` over what the surface holds (the Sun), block by block:
// empty blocks are skipped and the others are copied or blended without a branch per pixel.
static void composeLayer(const SurfaceBox& box) {
    const int top = std::max(box.top, layer.rowLo);
    const int bottom = std::min(box.bottom, layer.rowHi);
    if (box.left > box.right || top > bottom)
        return;
    // Whole blocks from a block boundary, so that empty runs line up with the skip test.
    const std::size_t left = std::size_t(box.left) / BLOCK * BLOCK;
    const std::size_t right = std::size_t(box.right) + 1;
    std::uint32_t* const surface = surfacePixels();
    for (int y = top; y <= bottom; y++) {
        const std::size_t row = std::size_t(y) * WIDTH;
        rasterCompose(surface + row + left, layer.owner.data() + row + left,
                      layer.color.data() + row + left, right - left);
    }
}

static bool layerInUse() {
    return layer.enabled && planets.size() <= MAX_LAYER_BODIES;
}

void clearForFrame() {
    if (!layerInUse()) {
        cleardevice();
        return;
    }
    updateLayer();
    cleardeviceFrom(layer.color.data());
    layer.framePrepared = true;
}

void drawTrails() {
    if (!layerInUse()) {
        layer.framePrepared = false;
        drawTrailsStraightforward();
        return;
    }
    if (layer.framePrepared) {
        // The surface already shows the trails; only what was painted since covers some.
        composeLayer(paintedSinceClear());
    } else {
        updateLayer();
        composeLayer(SurfaceBox{0, 0, WIDTH - 1, HEIGHT - 1});
    }
    layer.framePrepared = false;
    setTrailStyles();
}
