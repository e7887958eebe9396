// The floor of a trail rebuild: the same points as a rebuild, in pieces of the same size on as
// many threads, with nothing drawn.
#include "render/trail_floor.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <vector>

#include "platform/workers.h"
#include "render/trails.h"
#include "world/world.h"

namespace {

// Points [first, first + count) of the joined points of body `index`.
struct FloorPiece {
    std::size_t index, first, count;
};

struct FloorPass {
    bool map;
    ViewMapping view;
    std::vector<FloorPiece> pieces;
    std::array<PointSums, MAX_REBUILD_THREADS> sums{};
};

void runPiece(void* context, int chunk, int thread) {
    FloorPass& pass = *static_cast<FloorPass*>(context);
    const FloorPiece& piece = pass.pieces[static_cast<std::size_t>(chunk)];
    const Planet& p = planets[piece.index];
    const std::size_t step = static_cast<std::size_t>(trailStep(p.trailX.size()));
    const double* const x = p.trailX.data() + piece.first * step;
    const double* const y = p.trailY.data() + piece.first * step;
    const PointSums s = pass.map ? sumPixels(x, y, piece.count, step, pass.view)
                                 : sumPointBits(x, y, piece.count, step);
    PointSums& total = pass.sums[static_cast<std::size_t>(thread)];
    total.x += s.x;
    total.y += s.y;
}

PointSums runFloor(bool map) {
    static FloorPass pass;
    pass.map = map;
    pass.view = {mapScale, viewOffsetX, viewOffsetY};
    pass.pieces.clear();
    pass.sums.fill(PointSums{0, 0});
    std::size_t segments = 0;  // counted as a rebuild counts them, to choose as many threads
    for (std::size_t i = 0; i < planets.size(); i++) {
        const std::size_t n = planets[i].trailX.size();
        if (n <= 1)
            continue;
        const std::size_t joined = (n - 1) / static_cast<std::size_t>(trailStep(n)) + 1;
        for (std::size_t k = 0; k < joined; k += REBUILD_PIECE_SEGMENTS) {
            pass.pieces.push_back({i, k, std::min(REBUILD_PIECE_SEGMENTS, joined - k)});
        }
        segments += joined - 1;
    }
    runChunks(static_cast<int>(pass.pieces.size()), rebuildThreads(segments), runPiece, &pass);
    PointSums total{0, 0};
    for (const PointSums& s : pass.sums) {
        total.x += s.x;
        total.y += s.y;
    }
    return total;
}

}  // namespace

PointSums trailPixelSums() {
    return runFloor(true);
}

PointSums trailPointSums() {
    return runFloor(false);
}
