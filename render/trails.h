// The trail pass of a frame: every body's recorded path, in its current colour.
//
// By default the pass keeps a layer that remembers, for each pixel, the highest body index whose
// trail covers it. While the view stays put and trails only grow, a frame draws just the new
// segments into the layer and paints the covered pixels in their owners' current colours; any
// other change rebuilds the layer from all trails, on several threads when the trails are long.
// The picture is the one the straightforward pass paints, line by line.
#pragma once

#include <cstddef>

// A rebuild of the layer cuts the trails into pieces of this many segments and spreads them over
// up to this many threads, each drawing into an owner layer of its own; beyond a few threads
// the pass is bound by reading the trails from memory.
inline constexpr std::size_t REBUILD_PIECE_SEGMENTS = std::size_t{1} << 15;
inline constexpr int MAX_REBUILD_THREADS = 4;

// The threads a rebuild of this many segments in all runs on: one when waking a helper would
// cost more than it saves, otherwise every core up to MAX_REBUILD_THREADS.
int rebuildThreads(std::size_t segments);

// How far apart the joined points of a trail of this many points lie: 1 (every point) up to
// 50000 points, 2 (every second point) above.
int trailStep(std::size_t trailSize);

// Clears the surface for a new frame. With the layer the surface starts out as the trail
// picture (black where no trail lies), so the trail pass afterwards only repaints the trail
// pixels that the shapes drawn in between (the Sun) covered.
void clearForFrame();

// Draws the trails over the Sun and under the bodies. Leaves the line colour and style as the
// straightforward pass does: the colour of the last body with a trail of two or more points,
// thickness 1.
void drawTrails();

// Chooses between the layer (true, the default) and the straightforward pass, which hands every
// segment to `line` (so a recorder of drawing operations sees it). The layer keeps its contents
// while it is not used and catches up with whatever changed when it is used again.
void useTrailLayer(bool enabled);
