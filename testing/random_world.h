// Random worlds for comparing the integrator with its scalar transcription: destroyed bodies,
// inactive black holes, coincident bodies, bodies exactly on the Sun or on a black hole,
// overlapping discs, bodies fast enough to be lost, and in some worlds bodies holding values
// that are no longer finite numbers.
#pragma once

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "testing/bits.h"
#include "world/portable_math.h"
#include "world/world.h"

// The draws a random world is made of, from one generator.
class RandomWorldDraws {
   public:
    explicit RandomWorldDraws(std::mt19937_64& rng) : rng_(rng) {}
    double uniform(double lo, double hi) { return lo + (hi - lo) * unit(); }
    bool chance(double p) { return unit() < p; }
    int count(int max) { return static_cast<int>(rng_() % static_cast<std::uint64_t>(max + 1)); }
    // An index below `size`.
    std::size_t index(std::size_t size) {
        return static_cast<std::size_t>(rng_() % static_cast<std::uint64_t>(size));
    }
    double unit() { return unit_(rng_); }
    std::uint64_t raw() { return rng_(); }

   private:
    std::mt19937_64& rng_;
    std::uniform_real_distribution<double> unit_{0.0, 1.0};
};

// Up to maxHoles black holes, a tenth of them on the Sun, a fifth nearly decayed away and a fifth
// inactive.
inline void addRandomBlackHoles(RandomWorldDraws& draw, int maxHoles) {
    const int holes = draw.count(maxHoles);
    for (int k = 0; k < holes; k++) {
        BlackHole bh;
        if (draw.chance(0.1)) {
            bh.x = sun.x;  // a hole on the Sun: every body feels both at the same distance
            bh.y = sun.y;
        } else {
            bh.x = draw.uniform(300, 500);
            bh.y = draw.uniform(200, 400);
        }
        bh.mass = draw.chance(0.2) ? draw.uniform(1, 2) : draw.uniform(1, 5000);
        bh.radius = captureRadius(bh.mass);
        bh.active = !draw.chance(0.2);
        blackHoles.push_back(bh);
    }
}

// Where the next body starts: on the Sun or inside its softening distance, on an earlier body,
// on a black hole, on whole numbers, or anywhere near the Sun.
inline void placeRandomBody(RandomWorldDraws& draw, Planet& p) {
    const double pick = draw.unit();
    const std::size_t earlier = planets.size();
    if (pick < 0.05) {
        p.x = sun.x;
        p.y = sun.y;
    } else if (pick < 0.10) {
        p.x = sun.x + draw.uniform(-0.05, 0.05);  // inside the softening distance of the Sun
        p.y = sun.y + draw.uniform(-0.05, 0.05);
    } else if (pick < 0.20 && earlier > 0) {
        const Planet& other = planets[draw.index(earlier)];
        p.x = other.x;  // coincident with an earlier body
        p.y = other.y;
    } else if (pick < 0.30 && !blackHoles.empty()) {
        const BlackHole& bh = blackHoles[draw.index(blackHoles.size())];
        p.x = bh.x;
        p.y = bh.y;
    } else if (pick < 0.40) {
        p.x = static_cast<double>(300 + draw.raw() % 200);  // whole numbers: many equal differences
        p.y = static_cast<double>(200 + draw.raw() % 200);
    } else {
        p.x = draw.uniform(250, 550);
        p.y = draw.uniform(150, 450);
    }
}

// Up to maxBodies bodies; in a hostile world some hold a value that is no longer a number.
inline void addRandomBodies(RandomWorldDraws& draw, int maxBodies) {
    // A speed or a mass pressed up until it overflowed, or a lost body revived where its values
    // stopped being numbers, leaves infinities and not-a-numbers in the world.
    const bool hostile = draw.chance(0.25);
    const double hostileValues[] = {std::numeric_limits<double>::infinity(),
                                    -std::numeric_limits<double>::infinity(),
                                    std::numeric_limits<double>::quiet_NaN()};

    const int bodies = draw.count(maxBodies);
    for (int i = 0; i < bodies; i++) {
        Planet p;
        placeRandomBody(draw, p);
        const double speed = draw.chance(0.05) ? draw.uniform(5e5, 2e6) : draw.uniform(0, 400);
        const double heading = draw.uniform(0, 6.283185307179586);
        p.vx = portableCos(heading) * speed;
        p.vy = portableSin(heading) * speed;
        p.radius = draw.uniform(0.5, 12);
        p.mass = draw.uniform(1, 1000);
        p.color = 0x3232C8;
        p.destroyed = draw.chance(0.15);
        p.isAsteroid = draw.chance(0.3);
        if (hostile && draw.chance(0.1)) {
            // The radius too: a disc of infinite radius overlaps every other body and pushes it
            // by an infinite overlap.
            double* const fields[] = {&p.x, &p.y, &p.vx, &p.vy, &p.mass, &p.radius};
            *fields[draw.raw() % 6] = hostileValues[draw.raw() % 3];
        }
        planets.push_back(p);
    }
}

// Replaces the world by a random one; G, the Sun and timeScale are left to the caller.
inline void makeRandomWorld(std::mt19937_64& rng, int maxBodies, int maxHoles) {
    planets.clear();
    blackHoles.clear();
    RandomWorldDraws draw(rng);
    addRandomBlackHoles(draw, maxHoles);
    addRandomBodies(draw, maxBodies);
}

// First difference between the world and a copy of it, bit for bit but for the not-a-numbers
// (sameValue), or "" when identical.
inline std::string firstDifference(const std::vector<Planet>& bodies,
                                   const std::vector<BlackHole>& holes) {
    if (bodies.size() != planets.size() || holes.size() != blackHoles.size()) {
        return "sizes differ";
    }
    for (std::size_t i = 0; i < bodies.size(); i++) {
        const Planet& a = planets[i];
        const Planet& b = bodies[i];
        if (!sameValue(a.x, b.x) || !sameValue(a.y, b.y) || !sameValue(a.vx, b.vx) ||
            !sameValue(a.vy, b.vy) || a.color != b.color || a.destroyed != b.destroyed ||
            a.isAsteroid != b.isAsteroid) {
            return "body " + std::to_string(i);
        }
    }
    for (std::size_t k = 0; k < holes.size(); k++) {
        const BlackHole& a = blackHoles[k];
        const BlackHole& b = holes[k];
        if (!sameValue(a.mass, b.mass) || !sameValue(a.radius, b.radius) || a.active != b.active) {
            return "black hole " + std::to_string(k);
        }
    }
    return "";
}
