// The thirty catalogue rows and initPlanets, which places the first planetCount of them on
// their starting orbits.
#include "world/catalogue.h"

#include <algorithm>
#include <cmath>

#include "world/portable_math.h"

// Turns a fixed table of orbits into moving bodies around the Sun. The table is rebuilt on each
// call, so distances and radii follow the current scale while masses, angles and colours stay as
// written. Placement converts each row from polar form to a position and a nearly circular
// velocity. Row order matters: a smaller count keeps the leading rows, and the first seven, the
// default, lie 40 size units apart.
std::vector<PlanetData> buildCatalogue() {
    const double s = scale;
    return {
        {100 * s, 4 * s, 100, 0x3232C8, 0.0, 0.0, 0.0},
        {140 * s, 5 * s, 150, 0x32C832, 1.2, 0.02, 0.3},
        {180 * s, 5 * s, 200, 0xC83232, 2.5, -0.01, -0.2},
        {220 * s, 6 * s, 250, 0x32C8C8, 3.8, 0.015, 0.5},
        {260 * s, 6 * s, 300, 0xC832C8, 4.9, -0.02, -0.4},
        {300 * s, 7 * s, 400, 0xC8C832, 0.7, 0.01, 0.6},
        {340 * s, 7 * s, 500, 0x3296C8, 1.8, -0.015, -0.3},
        {120 * s, 4 * s, 110, 0x6464FF, 3.5, 0.02, 0.1},
        {160 * s, 5 * s, 180, 0x64FF64, 4.2, -0.02, -0.1},
        {200 * s, 5 * s, 220, 0xFF6464, 1.0, 0.025, 0.4},
        {240 * s, 6 * s, 280, 0x64FFFF, 2.8, -0.015, -0.5},
        {280 * s, 6 * s, 350, 0xFF64FF, 4.0, 0.02, 0.3},
        {320 * s, 7 * s, 450, 0xFFFF64, 5.5, -0.01, -0.2},
        {360 * s, 7 * s, 550, 0x64C8FF, 1.3, 0.025, 0.5},
        {130 * s, 4 * s, 130, 0x9696FF, 4.5, -0.03, 0.1},
        {170 * s, 5 * s, 160, 0x96FF96, 0.8, 0.02, -0.3},
        {210 * s, 5 * s, 210, 0xFF9696, 5.8, -0.015, 0.6},
        {250 * s, 6 * s, 270, 0x96FFFF, 3.0, 0.025, -0.4},
        {290 * s, 6 * s, 330, 0xFF96FF, 1.0, -0.02, 0.2},
        {330 * s, 7 * s, 430, 0xFFFF96, 4.0, 0.01, -0.5},
        {370 * s, 7 * s, 580, 0x96DCFF, 2.5, -0.025, 0.4},
        {110 * s, 4 * s, 120, 0xC864C8, 5.2, 0.02, -0.1},
        {155 * s, 5 * s, 140, 0x64C864, 1.8, -0.025, 0.5},
        {195 * s, 5 * s, 190, 0xC86464, 4.8, 0.015, -0.2},
        {230 * s, 6 * s, 240, 0x64C8C8, 0.5, -0.02, 0.3},
        {270 * s, 6 * s, 300, 0xC864C8, 3.7, 0.025, -0.6},
        {310 * s, 7 * s, 420, 0xC8C864, 5.9, -0.015, 0.1},
        {350 * s, 7 * s, 530, 0x64B4C8, 1.2, 0.02, -0.3},
        {380 * s, 8 * s, 600, 0xB4B4FF, 4.5, -0.02, 0.5},
        {400 * s, 8 * s, 650, 0xB4FFB4, 2.8, 0.015, -0.4},
    };
}

void buildInitialSystem() {
    // The Sun comes first because the planets are placed around its position and take their speed
    // from its mass.
    initSun();
    initBlackHoles();
    initPlanets();
}

void initPlanets() {
    planets.clear();
    const std::vector<PlanetData> data = buildCatalogue();

    // Asking for 50 gives 30, which keeps data[i] in range; asking for 0 gives 7.
    int count = std::min(planetCount, CATALOGUE_SIZE);
    if (count < 1) {
        count = DEFAULT_PLANET_COUNT;
    }
    // Room for the full limit, so asteroids appended later do not reallocate the vector.
    planets.reserve(MAX_BODIES);
    for (int i = 0; i < count; i++) {
        const PlanetData& row = data[i];
        const double angle = row.angle;
        const double r = row.dist;
        const double eccentricity = row.eccentricity;

        Planet p;
        p.x = sun.x + portableCos(angle) * r;
        p.y = sun.y + portableSin(angle) * r;
        // Speed of a circular orbit at r: with G 100 and the first row's r of 30, sqrt(10000 * 100
        // / 30) is about 182.6.
        const double circularSpeed = std::sqrt((sun.mass * G) / r);
        // The rows' eccentricities run from -0.03 to 0.025, giving factors of 0.991 to 1.0075; the
        // limits below act only on values beyond 0.5 either way.
        double speedFactor = 1.0 + eccentricity * 0.3;
        if (speedFactor < 0.85) {
            speedFactor = 0.85;
        }
        if (speedFactor > 1.15) {
            speedFactor = 1.15;
        }
        const double v = circularSpeed * speedFactor;
        // (-sin, cos) of the angle is at right angles to the line from the Sun; the offset tilts
        // it slightly, 0.6 giving 0.09 radians.
        const double heading = angle + row.angleOffset * 0.15;
        p.vx = -portableSin(heading) * v;
        p.vy = portableCos(heading) * v;
        p.radius = row.radius;
        p.mass = row.mass;
        p.color = row.color;
        p.trailX.reserve(TRAIL_RESERVE);
        p.trailY.reserve(TRAIL_RESERVE);
        p.destroyed = false;
        p.isAsteroid = false;
        planets.push_back(std::move(p));
    }
}
