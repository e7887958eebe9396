// Worlds to start from, for tests, benchmarks, fuzzers and tools: the system start-up builds,
// an empty one, and single bodies and black holes with the usual values.
#pragma once

#include "world/catalogue.h"
#include "world/world.h"

// Every global back to its value before start-up, then G = `g` and the Sun in place: no
// bodies, no black holes.
inline void startEmptySystem(double g = DEFAULT_G) {
    resetWorldGlobals();
    G = g;
    initSun();
}

// What start-up builds from two answers that are already corrected (G 10 ... 1e8, count
// 1 ... 50): every global back to its value before start-up, the Sun, no black holes and the
// first min(count, 30) planets of the catalogue.
inline void buildSystem(double g, int count) {
    startEmptySystem(g);
    planetCount = count;
    buildInitialSystem();
}

// The system most runs start with: the default answers (100 and 7).
inline void buildDefaultSystem() {
    buildSystem(DEFAULT_G, DEFAULT_PLANET_COUNT);
}

// A planet-sized body (radius 1.5, mass 100, colour (200, 50, 50)), at rest unless told otherwise.
inline Planet makeBody(double x, double y, double vx = 0, double vy = 0, double radius = 1.5,
                       double mass = 100, COLORREF color = 0x3232C8) {
    Planet p;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.radius = radius;
    p.mass = mass;
    p.color = color;
    return p;
}

// A black hole as a click places it (newBlackHole), with another mass or inactive if asked.
inline BlackHole makeBlackHole(double x, double y, double mass = NEW_BLACK_HOLE_MASS,
                               bool active = true) {
    BlackHole bh = newBlackHole(x, y);
    bh.mass = mass;
    bh.active = active;
    return bh;
}
