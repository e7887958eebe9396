// The world copied into flat arrays for the vector kernels: the bodies padded to whole vectors,
// the sources in the order gatherSources gives them, and the black holes that might capture a
// body. The copies are kept between frames and grown only when the world grows, so that a frame
// allocates nothing in steady state.
#pragma once

#include <cstddef>
#include <vector>

// Grows `v` to at least `size` entries; never shrinks it.
template <typename T>
void growTo(std::vector<T>& v, std::size_t size) {
    if (v.size() < size) {
        v.resize(size, T{});
    }
}

// The bodies as the kernels read them: n slots padded to paddedLength(n); padding slots are
// destroyed and at 0.
struct Bodies {
    int n = 0;
    std::vector<double> x, y, alive, gm;
    std::vector<int> live;  // indices of the living bodies, increasing
    int liveCount = 0;
};

// The sources that attract every body, in the order gatherSources gives them: the Sun, then the
// active black holes.
struct Sources {
    int count = 0;
    std::vector<double> x, y, gm;
};

// Starts a frame of n bodies and bhCount black holes: room for all of them, and the bodies'
// G * mass and radii, which no sub-step changes. Bodies and black holes may drop out during the
// frame but none is added.
void beginGathering(int n, int bhCount);

// The copies as last gathered; valid until the next gathering.
const Bodies& gatheredBodies();
const Sources& gatheredSources();

// Copies every body's position and whether it is alive, and lists the living ones.
void gatherPositions();

// Copies the sources as they are now, with G * mass; black-hole masses change every sub-step
// (decay, growth), so this runs each time.
void gatherCurrentSources();

// Copies into `s` the sources as this sub-step's decay will leave them. False when that decay
// would take a black hole out; `s` is then incomplete.
bool gatherSourcesAfterDecay(Sources& s);

// The active black holes of the sub-step that might capture a body, for the capture pass:
// near[i] is 0.0 only when none of them can reach body i at its current position (a 1.0 needs
// the exact test); holeIndex[h] is the index in blackHoles of the h-th of them, in index order.
// The black holes are those of the last gatherCurrentSources; with any of them, the positions
// are gathered afresh.
struct CaptureCandidates {
    int holeCount;
    const int* holeIndex;
    const double* near;
};
CaptureCandidates captureCandidates();
