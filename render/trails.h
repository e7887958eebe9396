// The trail pass of a frame: every body's recorded path, in its current colour.
//
// By default the pass keeps a layer that remembers, for each pixel, the highest body index whose
// trail covers it. While the view stays put and trails only grow, a frame draws just the new
// segments into the layer and paints the covered pixels in their owners' current colours; any
// other change rebuilds the layer from all trails, on several threads when the trails are long.
// The picture is the one the straightforward pass paints, line by line.
#pragma once

#include <cstddef>
#include <vector>

// A piece of a rebuild of the layer: the segments of body `index`'s trail that end at the joined
// points first, first + step, ... below end (first a multiple of the trail's step, at least one
// step), so that the piece's first segment starts at point first - step.
struct TrailPiece {
    std::size_t index, first, end;
};

// Cuts the trails into `pieces` as a rebuild of the layer does: every trail of two or more points
// into pieces of at most a few ten thousand segments, in increasing body order. Returns the
// threads a rebuild spreads them over: one when waking a helper would cost more than it saves,
// otherwise every core up to a few.
int cutTrails(std::vector<TrailPiece>& pieces);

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
