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

// The most points a trail keeps between frames: MAX_TRAIL, or what its storage holds where that
// is less (the budget keeps it so).
std::size_t trailLimit(const Planet& p) {
    return std::min(
        {static_cast<std::size_t>(MAX_TRAIL), p.trailX.capacity(), p.trailY.capacity()});
}

// Makes room for the next point of a trail at its limit: more storage while the budget allows it,
// else the trail's drop (trailDrop). Dropping before the point rather than after it leaves the
// trail as it would be either way and needs no storage for a point past the limit. Runs once in
// thousands of frames, so the hot path stays a comparison.
[[gnu::noinline, gnu::cold]] void makeRoom(Planet& p) {
    // No storage for more than MAX_TRAIL points, nor for more than the budget's part.
    const std::size_t most = std::min<std::size_t>(MAX_TRAIL, trailPointLimit());
    grow(p.trailX, most);
    grow(p.trailY, most);
    const std::size_t limit = trailLimit(p);
    if (p.trailX.size() >= limit) {
        // Keeps the newest limit - trailDrop(limit) points.
        const auto drop = static_cast<std::ptrdiff_t>(p.trailX.size() - limit + trailDrop(limit));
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
        // At its storage or at MAX_TRAIL a trail is at its limit, or its storage may grow; the
        // first test is the one push_back makes anyway. trailY's storage is reserved, copied and
        // grown together with trailX's.
        const std::size_t n = p.trailX.size();
        if (n == p.trailX.capacity() || n >= static_cast<std::size_t>(MAX_TRAIL)) [[unlikely]] {
            makeRoom(p);
        }
        p.trailX.push_back(p.x);
        p.trailY.push_back(p.y);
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
