// The ring world of the threaded-physics tests and benchmarks: bodies on circular orbits about
// the Sun and a hundred black holes on rings between them, all at least ten units apart, so
// that in a short run nothing comes near anything: nothing is captured and nothing collides.
#pragma once

#include <cmath>

#include "testing/world_builders.h"
#include "world/portable_math.h"
#include "world/world.h"

// Replaces the bodies and black holes: `bodyRings` rings (at most five) of `bodiesPerRing`
// bodies each at radii 40, 60, ... from the Sun, and five rings of twenty black holes as clicks
// place them, each ten units outside a body ring. Bodies are planet-sized (makeBody) and move
// at circular speed for the current G. The Sun must be in place.
inline void buildRingWorld(int bodyRings, int bodiesPerRing) {
    planets.clear();
    blackHoles.clear();
    const double twoPi = 6.283185307179586;
    for (int ring = 0; ring < 5; ring++) {
        const double r = 40 + 20 * ring;
        const double v = std::sqrt(sun.mass * G / r);
        for (int k = 0; k < bodiesPerRing && ring < bodyRings; k++) {
            const double a = twoPi * k / bodiesPerRing;
            planets.push_back(makeBody(sun.x + portableCos(a) * r, sun.y + portableSin(a) * r,
                                       -portableSin(a) * v, portableCos(a) * v));
        }
        for (int k = 0; k < 20; k++) {
            const double a = twoPi * (k + 0.5) / 20;
            blackHoles.push_back(
                newBlackHole(sun.x + portableCos(a) * (r + 10), sun.y + portableSin(a) * (r + 10)));
        }
    }
}
