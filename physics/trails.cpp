// Trail recording within the memory budget, and the orbit reset.
#include "physics/trails.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "physics/rules.h"
#include "platform/memory.h"
#include "world/portable_math.h"
#include "world/world.h"

namespace {

std::uint64_t budget = 0;  // 0 until asked of the system or set

// Grows a full sequence to twice its storage, or to as much as the limit leaves.
void grow(std::vector<double>& trail, std::size_t limit) {
    if (trail.size() < trail.capacity() || trail.capacity() >= limit)
        return;
    const std::size_t doubled = std::max(2 * trail.capacity(), std::size_t{TRAIL_RESERVE});
    trail.reserve(std::min(doubled, limit));
}

// Makes room for one more point in a trail whose storage is full: more storage while the
// budget allows it, else the oldest tenth of the trail dropped. Runs once in thousands of
// frames, so the hot path stays a comparison.
[[gnu::noinline, gnu::cold]] void makeRoom(Planet& p) {
    const std::size_t limit = trailPointLimit();
    grow(p.trailX, limit);
    grow(p.trailY, limit);
    if (p.trailX.size() == p.trailX.capacity() || p.trailY.size() == p.trailY.capacity()) {
        const auto drop =
            static_cast<std::ptrdiff_t>(std::max<std::size_t>(p.trailX.size() / 10, 1));
        p.trailX.erase(p.trailX.begin(), p.trailX.begin() + drop);
        p.trailY.erase(p.trailY.begin(), p.trailY.begin() + drop);
    }
}

}  // namespace

std::uint64_t trailBudget() {
    if (budget == 0)
        budget = std::max<std::uint64_t>(spareMemory(), 1);
    return budget;
}

void setTrailBudget(std::uint64_t bytes) {
    budget = bytes;
}

std::size_t trailPointLimit() {
    const std::uint64_t parts = 2 * MAX_BODIES + 1;
    const std::uint64_t points = trailBudget() / parts / sizeof(double);
    // At least one point, so that a living body always shows where it is.
    return static_cast<std::size_t>(std::clamp<std::uint64_t>(points, 1, SIZE_MAX));
}

void updatePositions() {
    for (Planet& p : planets) {
        // A destroyed body's trail stops where it was last recorded but stays on screen.
        if (p.destroyed) {
            continue;
        }
        // trailY's storage is reserved, copied and grown together with trailX's.
        if (p.trailX.size() == p.trailX.capacity()) [[unlikely]] {
            makeRoom(p);
        }
        p.trailX.push_back(p.x);
        p.trailY.push_back(p.y);
        // Trimming a million points at once moves the remaining nine million once every million
        // frames instead of shifting the whole trail every frame.
        if (p.trailX.size() > static_cast<std::size_t>(MAX_TRAIL)) {
            const int removeCount = TRAIL_TRIM;
            p.trailX.erase(p.trailX.begin(), p.trailX.begin() + removeCount);
            p.trailY.erase(p.trailY.begin(), p.trailY.begin() + removeCount);
        }
    }
}

void clearTrails() {
    for (Planet& p : planets) {
        p.trailX.clear();  // keeps the reserved storage
        p.trailY.clear();
        p.destroyed = false;
        p.isAsteroid = false;

        double r = std::sqrt((p.x - sun.x) * (p.x - sun.x) + (p.y - sun.y) * (p.y - sun.y));
        // Only keeps the speed finite for a body at the Sun's centre; the body is not moved.
        if (r < 1) {
            r = 100 * scale;
        }
        const double v = std::sqrt(sun.mass * G / r);
        const double angle = portableAtan2(p.y - sun.y, p.x - sun.x);
        // A quarter turn from the outward direction: clockwise on the screen, where y points down.
        p.vx = -portableSin(angle) * v;
        p.vy = portableCos(angle) * v;
    }
    selectedPlanet = -1;
}
