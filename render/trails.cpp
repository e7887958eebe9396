// The trail pass: when the owner layer is kept, grown or rebuilt, and how trails are drawn into
// it (the straightforward pass beside it hands every segment to `line`).
#include "render/trails.h"

#include <algorithm>
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#include <memory>
#include <vector>

#include "platform/composite.h"
#include "platform/graphics.h"
#include "platform/raster.h"
#include "platform/workers.h"
#include "render/view.h"
#include "render/view_kernels.h"
#include "world/world.h"

// Long trails join only every second point, which halves their line calls.
static constexpr std::size_t STEP_THRESHOLD = 50000;

int trailStep(std::size_t trailSize) {
    return trailSize > STEP_THRESHOLD ? 2 : 1;
}

static std::size_t stepFor(std::size_t trailSize) {
    return static_cast<std::size_t>(trailStep(trailSize));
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

static constexpr std::size_t PIXELS = std::size_t{WIDTH} * HEIGHT;

// Below this many segments in all a rebuild takes less time than waking a thread.
static constexpr std::size_t THREADED_SEGMENTS = std::size_t{1} << 17;
// Points are mapped to pixels in runs of this many segments.
static constexpr std::size_t RUN = 512;

// A rebuild of the layer cuts the trails into pieces of this many segments and spreads them over
// up to this many threads, each drawing into an owner layer of its own; beyond a few threads
// the pass is bound by reading the trails from memory.
static constexpr std::size_t REBUILD_PIECE_SEGMENTS = std::size_t{1} << 15;
static constexpr int MAX_REBUILD_THREADS = 4;

// The threads a rebuild of this many segments in all runs on: one when waking a helper would
// cost more than it saves, otherwise every core up to MAX_REBUILD_THREADS.
static int rebuildThreads(std::size_t segments) {
    return segments < THREADED_SEGMENTS ? 1 : std::min(MAX_REBUILD_THREADS, workerThreads());
}

int cutTrails(std::vector<TrailPiece>& pieces) {
    pieces.clear();
    std::size_t segments = 0;
    for (std::size_t i = 0; i < planets.size(); i++) {
        const std::size_t n = planets[i].trailX.size();
        const std::size_t step = stepFor(n);
        const std::size_t pieceLength = REBUILD_PIECE_SEGMENTS * step;
        for (std::size_t j = step; j < n; j += pieceLength) {
            pieces.push_back({i, j, std::min(n, j + pieceLength)});
        }
        segments += n > 1 ? (n - 1) / step : 0;
    }
    return rebuildThreads(segments);
}

// Every owner layer has one byte beyond its pixels, which points off the surface are painted
// into, so that painting the points of a run needs no test.
static constexpr std::size_t OWNER_BYTES = PIXELS + 1;

struct TrailLayer {
    std::vector<std::uint8_t> owner = std::vector<std::uint8_t>(OWNER_BYTES);
    // The other threads' owner layers during a rebuild; all 0 between rebuilds.
    std::array<std::unique_ptr<std::uint8_t[]>, MAX_REBUILD_THREADS> threadOwner;
    std::array<bool, MAX_REBUILD_THREADS> threadDrew{};
    // Room for the most pieces full trails of every body are cut into, taken at start-up so
    // that a rebuild never allocates on a long run.
    std::vector<TrailPiece> pieces = [] {
        std::vector<TrailPiece> all;
        all.reserve(MAX_BODIES * (MAX_TRAIL / REBUILD_PIECE_SEGMENTS + 1));
        return all;
    }();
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
        const int step = trailStep(p.trailX.size());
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

// A run of joined points mapped to pixels: entry 0 is the point where the run's first segment
// starts, entry k the end of its k-th segment; `index` holds each pixel's place in the layer
// (OWNER_BYTES - 1 for one off the surface) and `jumps` the segments whose line is more than
// its two ends.
struct PixelRun {
    std::int32_t px[RUN + 1];
    std::int32_t py[RUN + 1];
    std::uint32_t index[RUN + 1];
    std::uint32_t jumps[RUN];
    std::size_t count;  // points, the start included
    std::size_t jumpCount;
};

// How a rebuild paints: a thread draws its pieces in increasing body order, so a later body
// simply overwrites, and the colours are filled in once all are drawn.
struct RebuildPaint {
    std::uint8_t* owner;
    std::uint8_t id;
    void pixel(std::size_t k) const { owner[k] = id; }
    void rows(std::int64_t, std::int64_t) const {}  // found afterwards by the repaint
};

// How new segments of a grown trail are painted: a pixel keeps the higher of its owners and
// takes that owner's colour at once, and the rows holding owned pixels are kept up to date.
struct GrowPaint {
    std::uint8_t* owner;
    std::uint32_t* color;
    std::uint8_t id;
    std::uint32_t rgb;
    int rowLo, rowHi;
    void pixel(std::size_t k) {
        if (owner[k] < id) {
            owner[k] = id;
            color[k] = rgb;
        }
    }
    void rows(std::int64_t lo, std::int64_t hi) {
        if (lo < rowLo)
            rowLo = lo < 0 ? 0 : static_cast<int>(lo);
        if (hi > rowHi)
            rowHi = hi >= HEIGHT ? HEIGHT - 1 : static_cast<int>(hi);
    }
};

// Paints every point of the run on its pixel: all that a segment to a neighbouring pixel, or to
// the same one, paints (dense trails are almost all such segments). Points off the surface go
// to the spare byte.
static void paintPoints(const PixelRun& run, RebuildPaint& paint) {
    // In locals: a byte stored may alias anything, so members would be read again every time.
    std::uint8_t* const owner = paint.owner;
    const std::uint8_t id = paint.id;
    const std::uint32_t* const index = run.index;
    const std::size_t count = run.count;
    // Four at a time, two indices to a load: the loop's own bookkeeping costs as much as a
    // store.
    std::size_t k = 0;
    for (; k + 4 <= count; k += 4) {
        std::uint64_t a, b;
        std::memcpy(&a, index + k, sizeof a);
        std::memcpy(&b, index + k + 2, sizeof b);
        owner[static_cast<std::uint32_t>(a)] = id;
        owner[a >> 32] = id;
        owner[static_cast<std::uint32_t>(b)] = id;
        owner[b >> 32] = id;
    }
    for (; k < count; k++) owner[index[k]] = id;
}

static void paintPoints(const PixelRun& run, GrowPaint& paint) {
    for (std::size_t k = 0; k < run.count; k++) {
        const std::uint32_t at = run.index[k];
        if (at < PIXELS) {
            paint.pixel(at);
            paint.rows(at / WIDTH, at / WIDTH);
        }
    }
}

// Maps the `count` joined points from point `from` on and paints them; the steps that need a
// line walk are left in the run's list of jumps. A rebuild's run that lies wholly on the surface,
// as nearly all of a dense trail's do, is painted while its steps are looked at.
static void mapAndPaint(const Planet& p, std::size_t from, std::size_t count, std::size_t step,
                        const ViewMapping& view, PixelRun& run, RebuildPaint& paint) {
    const double* const x = p.trailX.data() + from;
    const double* const y = p.trailY.data() + from;
    run.count = count;
    if (mapToLayer(x, y, count, step, view, WIDTH, HEIGHT, run.px, run.py, run.index)) {
        run.jumpCount =
            paintRun(run.index, run.px, run.py, count, paint.owner, paint.id, run.jumps);
        return;
    }
    run.jumpCount = layerIndices(run.px, run.py, count, WIDTH, HEIGHT, run.index, run.jumps);
    paintPoints(run, paint);
}

static void mapAndPaint(const Planet& p, std::size_t from, std::size_t count, std::size_t step,
                        const ViewMapping& view, PixelRun& run, GrowPaint& paint) {
    mapToPixels(p.trailX.data() + from, p.trailY.data() + from, count, step, view, run.px, run.py);
    run.count = count;
    run.jumpCount = layerIndices(run.px, run.py, count, WIDTH, HEIGHT, run.index, run.jumps);
    paintPoints(run, paint);
}

// Walks the lines of the segments that reach beyond their ends' neighbourhood, as `line` does.
template <class Paint>
static void walkJumps(const PixelRun& run, Paint& paint) {
    const ClipRect clip{0, 0, WIDTH - 1, HEIGHT - 1};
    for (std::size_t n = 0; n < run.jumpCount; n++) {
        const std::uint32_t k = run.jumps[n];
        const std::int32_t ax = run.px[k - 1], ay = run.py[k - 1];
        const std::int32_t bx = run.px[k], by = run.py[k];
        const LineWalk w = beginLineWalk(ax, ay, bx, by, clip);
        if (w.count > 0) {
            walkLine(w, [&paint](std::int64_t x, std::int64_t y) {
                paint.pixel(static_cast<std::size_t>(y * WIDTH + x));
            });
            paint.rows(std::min(ay, by), std::max(ay, by));
        }
    }
}

// Draws the segments of `p` that end at the joined points j, j + step, ... below `end` (j a
// multiple of the step, at least one step), as `line` would paint them, a run at a time.
// Within a run the order of the pixels does not matter: they all belong to the same body.
template <class Paint>
static void drawSegments(const Planet& p, std::size_t j, std::size_t end, Paint& paint) {
    const std::size_t step = stepFor(p.trailX.size());
    const ViewMapping view{mapScale, viewOffsetX, viewOffsetY};
    PixelRun run;
    // Each run starts on the last point of the run before, mapped and painted once more.
    for (std::size_t from = j - step; from + step < end; from += RUN * step) {
        const std::size_t segments = std::min(RUN, (end - from - 1) / step);
        mapAndPaint(p, from, segments + 1, step, view, run, paint);
        walkJumps(run, paint);
    }
}

// The first joined point that ends a segment not drawn yet, when the points below `from` are.
static std::size_t firstSegmentEnd(std::size_t from, std::size_t step) {
    return from < step ? step : (from + step - 1) / step * step;
}

static void drawPiece(void* /*context*/, int chunk, int thread) {
    const TrailPiece& piece = layer.pieces[static_cast<std::size_t>(chunk)];
    std::uint8_t* const owner = thread == 0
                                    ? layer.owner.data()
                                    : layer.threadOwner[static_cast<std::size_t>(thread)].get();
    layer.threadDrew[static_cast<std::size_t>(thread)] = true;
    RebuildPaint paint{owner, static_cast<std::uint8_t>(piece.index + 1)};
    drawSegments(planets[piece.index], piece.first, piece.end, paint);
}

// Draws every trail anew into the cleared owner layer, in pieces spread over the threads.
static void rebuildLayer() {
    const int threads = cutTrails(layer.pieces);
    for (int t = 1; t < threads; t++) {
        std::unique_ptr<std::uint8_t[]>& other = layer.threadOwner[static_cast<std::size_t>(t)];
        if (!other)
            other = std::make_unique<std::uint8_t[]>(OWNER_BYTES);  // zeroed
    }
    layer.threadDrew.fill(false);
    runChunks(static_cast<int>(layer.pieces.size()), threads, drawPiece, nullptr);
    std::uint8_t* const owner = layer.owner.data();
    for (std::size_t t = 1; t < MAX_REBUILD_THREADS; t++) {
        if (!layer.threadDrew[t])
            continue;
        std::uint8_t* const other = layer.threadOwner[t].get();
        for (std::size_t k = 0; k < PIXELS; k++) {
            owner[k] = std::max(owner[k], other[k]);
            other[k] = 0;
        }
    }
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
    if (rebuild) {
        rebuildLayer();
    } else {
        for (std::size_t i = 0; i < planets.size(); i++) {
            const Planet& p = planets[i];
            const std::size_t n = p.trailX.size();
            const std::size_t j = firstSegmentEnd(layer.drawn[i].size, stepFor(n));
            if (j >= n)
                continue;
            const auto id = static_cast<std::uint8_t>(i + 1);
            GrowPaint paint{layer.owner.data(), layer.color.data(), id,
                            layer.ownerRgb[id], layer.rowLo,        layer.rowHi};
            drawSegments(p, j, n, paint);
            layer.rowLo = paint.rowLo;
            layer.rowHi = paint.rowHi;
        }
    }
    for (std::size_t i = 0; i < planets.size(); i++) remember(i);
    if (rebuild) {
        layer.rowLo = 0;
        layer.rowHi = HEIGHT - 1;
        repaintLayer();
    }
}

// Paints every owned pixel of `box` over what the surface holds (the Sun).
static void composeLayer(const SurfaceBox& box) {
    const int top = std::max(box.top, layer.rowLo);
    const int bottom = std::min(box.bottom, layer.rowHi);
    if (box.left > box.right || top > bottom)
        return;
    compositeMasked(Canvas{surfacePixels(), WIDTH, HEIGHT}, layer.color.data(), layer.owner.data(),
                    box.left, top, box.right, bottom);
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
