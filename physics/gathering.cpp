// The world copied into flat arrays for the vector kernels, and the capture candidates marked
// on those copies. Only the integrator's thread gathers; a helper thread works on copies of its
// own (accelerations.cpp).
#include "physics/gathering.h"

#include <algorithm>
#include <cstddef>
#include <vector>

#include "physics/kernels.h"
#include "physics/rules.h"
#include "world/world.h"

namespace {

// This thread's copy of the world, kept between calls and grown only when the world grows.
struct Scratch {
    Bodies bodies;
    Sources sources;
    std::vector<double> radius;  // of each body slot, 0 for padding
    // Of the active black holes (sources 1 ...): capture radii and indices in blackHoles.
    std::vector<double> holeRadius;
    std::vector<int> holeIndex;
    std::vector<double> near;  // of each body slot, as captureCandidates marks it
    int bhCount = 0;
    // How many bodies and black holes the arrays have room for; none before the first call.
    int bodyRoom = -1, holeRoom = -1;
};
Scratch scratch;

void reserveScratch(int n, int bhCount) {
    if (n <= scratch.bodyRoom && bhCount <= scratch.holeRoom) {
        return;
    }
    const std::size_t padded = static_cast<std::size_t>(paddedLength(n));
    Bodies& b = scratch.bodies;
    for (std::vector<double>* v : {&b.x, &b.y, &b.alive, &b.gm, &scratch.radius, &scratch.near}) {
        growTo(*v, padded);
    }
    growTo(b.live, static_cast<std::size_t>(n));
    const std::size_t sources = static_cast<std::size_t>(bhCount) + 1;
    Sources& s = scratch.sources;
    for (std::vector<double>* v : {&s.x, &s.y, &s.gm, &scratch.holeRadius}) {
        growTo(*v, sources);
    }
    growTo(scratch.holeIndex, sources);
    scratch.bodyRoom = std::max(scratch.bodyRoom, n);
    scratch.holeRoom = std::max(scratch.holeRoom, bhCount);
}

// Masses and radii do not change during a frame. The padding slots are set here too, once a
// frame: nothing writes them afterwards.
void gatherMassesAndRadii(int n) {
    Bodies& b = scratch.bodies;
    b.n = n;
    for (int i = 0; i < n; i++) {
        b.gm[i] = G * planets[i].mass;
        scratch.radius[i] = planets[i].radius;
    }
    for (int i = n; i < paddedLength(n); i++) {
        b.gm[i] = 0;
        scratch.radius[i] = 0;
        b.x[i] = 0;
        b.y[i] = 0;
        b.alive[i] = 0;
    }
}

// The sources as gatherSources gives them, with G * mass, into `s`; with `afterDecay` as this
// sub-step's decay will leave them. With `holes`, also the black holes' capture radii and
// indices into scratch. False when a black hole would go out.
bool gatherSourcesInto(Sources& s, bool afterDecay, bool holes) {
    growTo(s.x, static_cast<std::size_t>(scratch.bhCount) + 1);
    growTo(s.y, s.x.size());
    growTo(s.gm, s.x.size());
    int count = 0;
    const bool complete = gatherSources(afterDecay, [&](double x, double y, double mass, int k) {
        s.x[count] = x;
        s.y[count] = y;
        s.gm[count] = G * mass;
        if (holes && k >= 0) {
            scratch.holeRadius[count - 1] = blackHoles[k].radius;
            scratch.holeIndex[count - 1] = k;
        }
        count++;
    });
    s.count = count;
    return complete;
}

}  // namespace

void beginGathering(int n, int bhCount) {
    reserveScratch(n, bhCount);
    scratch.bhCount = bhCount;
    gatherMassesAndRadii(n);
}

const Bodies& gatheredBodies() {
    return scratch.bodies;
}

const Sources& gatheredSources() {
    return scratch.sources;
}

void gatherPositions() {
    Bodies& b = scratch.bodies;
    int liveCount = 0;
    for (int i = 0; i < b.n; i++) {
        const Planet& p = planets[i];
        b.x[i] = p.x;
        b.y[i] = p.y;
        b.alive[i] = p.destroyed ? 0.0 : 1.0;
        if (!p.destroyed) {
            b.live[liveCount++] = i;
        }
    }
    b.liveCount = liveCount;
}

void gatherCurrentSources() {
    gatherSourcesInto(scratch.sources, false, true);
}

bool gatherSourcesAfterDecay(Sources& s) {
    return gatherSourcesInto(s, true, false);
}

CaptureCandidates captureCandidates() {
    const int holeCount = scratch.sources.count - 1;
    if (holeCount > 0) {
        // Collisions may have moved bodies since the last gather.
        gatherPositions();
        const Sources& s = scratch.sources;
        markCaptureCandidates(paddedLength(scratch.bodies.n), scratch.bodies.x.data(),
                              scratch.bodies.y.data(), scratch.radius.data(), s.x.data() + 1,
                              s.y.data() + 1, scratch.holeRadius.data(), holeCount,
                              scratch.near.data());
    }
    return {holeCount, scratch.holeIndex.data(), scratch.near.data()};
}
