// What must hold between the globals after every turn, and the check that stops the process
// naming the first broken invariant.
#include "world/invariants.h"

#include <cmath>
#include <cstdio>
#include <cstdlib>

#include "world/world.h"

// Tests the shared state in a fixed order and reports the first broken rule as a string literal,
// which callers must not free, or null. The not-a-number check on bodies is kept apart from the
// range checks, because it is meant only for turns in which physics ran. Before start-up the state
// fails these tests, since G and the Sun's fields are still 0.
const char* brokenInvariant() {
    // Written as "not inside" so that a not-a-number setting counts as broken as well.
    auto outside = [](double v, double lo, double hi) { return !(lo <= v && v <= hi); };
    if (planets.size() > static_cast<std::size_t>(MAX_BODIES))
        return "more than 50 bodies";
    if (countActiveBlackHoles() > MAX_BLACK_HOLES)
        return "more than 100 active black holes";
    // With 7 bodies the valid indices are 0 to 6; a destroyed body may stay selected.
    if (selectedPlanet != -1 &&
        (selectedPlanet < 0 || selectedPlanet >= static_cast<int>(planets.size()))) {
        return "selectedPlanet is neither -1 nor a valid index";
    }
    if (menuOpen && manualOpen)
        return "menu and manual both open";
    for (const Planet& p : planets) {
        // Equal lengths are established first, so the limit below needs testing on trailX alone.
        if (p.trailX.size() != p.trailY.size())
            return "trailX and trailY differ in length";
        if (p.trailX.size() > static_cast<std::size_t>(MAX_TRAIL))
            return "trail past MAX_TRAIL";
    }
    if (outside(timeScale, MIN_TIME_SCALE, MAX_TIME_SCALE))
        return "timeScale outside 0.01 ... 10000";
    if (outside(mapScale, MIN_MAP_SCALE, MAX_MAP_SCALE))
        return "mapScale outside 0.1 ... 100";
    if (outside(sun.radius, SUN_MIN_SIZE * scale, SUN_MAX_SIZE * scale))
        return "Sun radius outside 1.5 ... 30";
    // Exact comparison works because initSun assigns these same constants without any arithmetic.
    if (sun.x != SUN_X || sun.y != SUN_Y || sun.mass != SUN_MASS)
        return "the Sun moved or changed mass";
    if (outside(G, MIN_G, MAX_G))
        return "G outside 10 ... 1e8";
    if (planetCount < 1 || planetCount > MAX_BODIES)
        return "planetCount outside 1 ... 50";
    return nullptr;
}

const char* brokenAfterPhysics() {
    for (const Planet& p : planets) {
        // Infinity passes this test, and destroyed bodies are skipped.
        if (!p.destroyed &&
            (std::isnan(p.x) || std::isnan(p.y) || std::isnan(p.vx) || std::isnan(p.vy))) {
            return "a living body holds a value that is not a number";
        }
    }
    return nullptr;
}

void checkInvariants(long turn) {
    const char* broken = brokenInvariant();
    // An earlier finding is kept, so the message names the first broken rule.
    if (broken == nullptr && !menuOpen && !manualOpen && !paused)
        broken = brokenAfterPhysics();
    if (broken != nullptr) {
        std::fprintf(stderr, "quillmere: invariant broken after turn %ld: %s\n", turn, broken);
        std::abort();
    }
}
