// The asteroid launcher: one grey body at a random place around the Sun, thrown roughly at it.
#include "world/asteroid.h"

#include <cmath>
#include <cstdlib>
#include <utility>

#include "world/portable_math.h"
#include "world/world.h"

void spawnAsteroid() {
    // The limit counts destroyed bodies too: indices must stay valid until the next restart.
    // Refusing before any draw keeps the random sequence untouched by a refused launch.
    if (planets.size() >= static_cast<std::size_t>(MAX_BODIES)) {
        return;
    }

    Planet a;
    a.radius = 2 * scale;
    a.mass = 10.0;
    a.color = 0x969696;
    a.destroyed = false;
    a.isAsteroid = true;
    a.trailX.reserve(TRAIL_RESERVE);
    a.trailY.reserve(TRAIL_RESERVE);

    // The four draws are always taken in this order (angle, distance, speed, direction), so a
    // given seed and history of draws always yields the same asteroid. Degrees are converted
    // with 3.14159 rather than full-precision pi, as the launcher always has.
    const double angle = (std::rand() % 360) * 3.14159 / 180;
    const double dist = 150 * scale + (std::rand() % 300) * scale;
    a.x = sun.x + portableCos(angle) * dist;
    a.y = sun.y + portableSin(angle) * dist;

    const double circularSpeed = std::sqrt((sun.mass * G) / dist);
    const double speed = ((std::rand() % 80) / 100.0 + 0.6) * circularSpeed;
    // Aim at the Sun, turned by -30 to +29 whole degrees.
    const double dirAngle =
        portableAtan2(sun.y - a.y, sun.x - a.x) + ((std::rand() % 60) - 30) * 3.14159 / 180;
    a.vx = portableCos(dirAngle) * speed;
    a.vy = portableSin(dirAngle) * speed;

    planets.push_back(std::move(a));
}
