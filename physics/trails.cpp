// Trail recording and the orbit reset.
#include "physics/trails.h"

#include <cmath>
#include <cstddef>

#include "physics/rules.h"
#include "world/portable_math.h"
#include "world/world.h"

void updatePositions() {
    for (Planet& p : planets) {
        // A destroyed body's trail stops where it was last recorded but stays on screen.
        if (p.destroyed) {
            continue;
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
