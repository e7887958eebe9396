// Pairwise contact between living bodies: push apart, bounce with restitution 0.3.
// The pair scan runs as a vector kernel over a compact copy of the living bodies' positions and
// radii: a pair that does not overlap costs a squared distance and a comparison in one lane, and
// only overlapping pairs touch the records.
#include "physics/collisions.h"

#include <cmath>
#include <cstddef>
#include <vector>

#include "physics/kernels.h"
#include "world/world.h"

namespace {

// Living bodies in index order, padded for whole-vector loads; kept between calls and grown
// only with the number of bodies.
struct Scratch {
    std::vector<int> live;
    std::vector<double> x, y, radius;
};
Scratch scratch;

constexpr COLORREF STRUCK_COLOR = 0x64C8FF;  // (255, 200, 100)

// a has the lower index; (dx, dy) points from a to b and 0 < distSq < minDist^2.
void resolveContact(Planet& a, Planet& b, double dx, double dy, double distSq, double minDist) {
    const double dist = std::sqrt(distSq);
    const double nx = dx / dist;
    const double ny = dy / dist;
    const double overlap = minDist - dist;

    // Half the overlap each, whatever the masses: only the bounce depends on them.
    a.x = a.x - nx * overlap * 0.5;
    a.y = a.y - ny * overlap * 0.5;
    b.x = b.x + nx * overlap * 0.5;
    b.y = b.y + ny * overlap * 0.5;

    const double dvx = a.vx - b.vx;
    const double dvy = a.vy - b.vy;
    const double dvn = dvx * nx + dvy * ny;
    // A pair that is already separating is only pushed; bouncing it would pull it back together.
    if (dvn > 0) {
        const double restitution = 0.3;
        const double invMass = 1 / a.mass + 1 / b.mass;
        const double impulse = (1 + restitution) * dvn / invMass;
        a.vx = a.vx - impulse * nx / a.mass;
        a.vy = a.vy - impulse * ny / a.mass;
        b.vx = b.vx + impulse * nx / b.mass;
        b.vy = b.vy + impulse * ny / b.mass;

        // A planet struck by an asteroid keeps the mark until the next restart.
        if (a.isAsteroid && !b.isAsteroid) {
            b.color = STRUCK_COLOR;
        }
        if (b.isAsteroid && !a.isAsteroid) {
            a.color = STRUCK_COLOR;
        }
    }
}

// Called by the scan for each overlapping pair, in pair order; u and v index the living bodies.
void onContact(void* context, int u, int v) {
    Scratch& s = *static_cast<Scratch*>(context);
    Planet& a = planets[s.live[u]];
    Planet& b = planets[s.live[v]];
    const double dx = b.x - a.x;
    const double dy = b.y - a.y;
    resolveContact(a, b, dx, dy, dx * dx + dy * dy, a.radius + b.radius);
    // Later pairs see the pushed positions.
    s.x[u] = a.x;
    s.y[u] = a.y;
    s.x[v] = b.x;
    s.y[v] = b.y;
}

}  // namespace

void handleCollisions() {
    const int n = static_cast<int>(planets.size());
    // The scan reads whole vectors past the last body.
    const std::size_t size = static_cast<std::size_t>(paddedLength(n) + SIMD_PAD);
    if (scratch.x.size() < size) {
        scratch.live.resize(size);
        scratch.x.resize(size);
        scratch.y.resize(size);
        scratch.radius.resize(size);
    }
    int liveCount = 0;
    for (int i = 0; i < n; i++) {
        const Planet& p = planets[i];
        if (!p.destroyed) {
            scratch.live[liveCount] = i;
            scratch.x[liveCount] = p.x;
            scratch.y[liveCount] = p.y;
            scratch.radius[liveCount] = p.radius;
            liveCount++;
        }
    }
    // One pass in pair order (0,1), (0,2), ..., each pair seeing the pushes of the pairs before
    // it; whatever overlap remains is resolved in the next sub-step. The overlap test is strict
    // on both sides: touching discs are left alone, and two bodies at the same point have no
    // direction to be pushed in.
    scanContacts(scratch.x.data(), scratch.y.data(), scratch.radius.data(), liveCount, onContact,
                 &scratch);
}
