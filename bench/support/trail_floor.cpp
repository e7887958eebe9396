// The floor of a trail rebuild: the same points as a rebuild, in the pieces cutTrails gives it
// and on as many threads, with nothing drawn.
#include "bench/support/trail_floor.h"

#include <cstddef>
#include <vector>

#include "platform/workers.h"
#include "render/trails.h"
#include "world/world.h"

namespace {

struct FloorPass {
    bool map;
    ViewMapping view;
    std::vector<TrailPiece> pieces;
    std::vector<PointSums> sums;  // per thread
};

void runPiece(void* context, int chunk, int thread) {
    FloorPass& pass = *static_cast<FloorPass*>(context);
    const TrailPiece& piece = pass.pieces[static_cast<std::size_t>(chunk)];
    const Planet& p = planets[piece.index];
    const std::size_t step = static_cast<std::size_t>(trailStep(p.trailX.size()));
    // A piece holds the points that end its segments; a trail's first piece holds the point its
    // first segment starts at as well, so that every joined point is read once.
    const std::size_t from = piece.first == step ? 0 : piece.first;
    const std::size_t count = (piece.end - from - 1) / step + 1;
    const double* const x = p.trailX.data() + from;
    const double* const y = p.trailY.data() + from;
    const PointSums s =
        pass.map ? sumPixels(x, y, count, step, pass.view) : sumPointBits(x, y, count, step);
    PointSums& total = pass.sums[static_cast<std::size_t>(thread)];
    total.x += s.x;
    total.y += s.y;
}

PointSums runFloor(bool map) {
    static FloorPass pass;
    pass.map = map;
    pass.view = {mapScale, viewOffsetX, viewOffsetY};
    const int threads = cutTrails(pass.pieces);
    pass.sums.assign(static_cast<std::size_t>(threads), PointSums{0, 0});
    runChunks(static_cast<int>(pass.pieces.size()), threads, runPiece, &pass);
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
