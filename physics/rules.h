// The integrator's rules: how a frame is cut into sub-steps, when a body is lost, how black
// holes grow and decay, how trails are trimmed, and the order of the sources every body feels.
// Each rule is written here once; whatever plans, predicts or checks a sub-step uses these.
#pragma once

#include <algorithm>
#include <cstddef>

#include "world/world.h"

// Most simulated time one frame advances; time speeds beyond 200 run no faster.
constexpr double MAX_FRAME_TIME_STEP = 0.02;
// Least simulated time one frame advances; keeps its sub-step count within an int.
constexpr double MIN_FRAME_TIME_STEP = 0.000001;
// Simulated time that, divided by a frame's, gives the frame's sub-steps (rounded down).
constexpr double SUB_STEP_DIVIDEND = 0.002;
// Most sub-steps of one frame; a frame always runs at least one.
constexpr int MAX_SUB_STEPS = 800;

// Fastest a body may move and survive, in world units per unit of simulated time.
constexpr double MAX_SPEED = 1000000;
// Share of a captured body's mass that the black hole taking it gains.
constexpr double CAPTURE_GROWTH = 0.3;
// Factor one sub-step's decay multiplies an active black hole's mass by.
constexpr double BLACK_HOLE_DECAY = 0.99995;
// Mass below which a decaying black hole goes out for good.
constexpr double MIN_BLACK_HOLE_MASS = 1;

// Oldest points a trail at its limit drops at once, before its next point: a tenth of the limit,
// so that the points that stay move to the front once in a tenth of the limit's frames, not every
// frame. A trail's limit is MAX_TRAIL, or less where the memory budget holds it shorter.
constexpr std::size_t trailDrop(std::size_t limit) {
    return std::max<std::size_t>(limit / 10, 1);
}
// What a trail of MAX_TRAIL points drops: its oldest million.
constexpr int TRAIL_TRIM = static_cast<int>(trailDrop(MAX_TRAIL));

// A black hole's mass after one sub-step's decay.
inline double massAfterDecay(double mass) {
    return mass * BLACK_HOLE_DECAY;
}
// True when a black hole of this mass goes out.
inline bool decayedAway(double mass) {
    return mass < MIN_BLACK_HOLE_MASS;
}

// The sources whose pull every body feels, in the order their pulls are summed: the Sun, then
// every active black hole in index order. Calls source(x, y, mass, hole) for each, `hole` being
// the index in blackHoles, or -1 for the Sun. With `afterDecay`, a black hole's mass is the one
// this sub-step's decay will leave it; false, after the sources before it, when that decay
// would take a black hole out.
template <typename Source>
bool gatherSources(bool afterDecay, Source source) {
    source(sun.x, sun.y, sun.mass, -1);
    const int bhCount = static_cast<int>(blackHoles.size());
    for (int k = 0; k < bhCount; k++) {
        const BlackHole& bh = blackHoles[k];
        if (!bh.active) {
            continue;
        }
        const double mass = afterDecay ? massAfterDecay(bh.mass) : bh.mass;
        if (afterDecay && decayedAway(mass)) {
            return false;
        }
        source(bh.x, bh.y, mass, k);
    }
    return true;
}
