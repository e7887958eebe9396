// A plain scalar transcription of the integrator, written for reading rather than speed: the
// oracle the vector kernels and the fast integrator must match bit for bit, and the
// "reference" side of the physics benchmark. Creates its scratch sequences per sub-step. Its
// numbers are written out rather than taken from physics/rules.h and world/world.h, so that a
// rule mistyped there shows as a difference from this oracle.
#pragma once

#include <cmath>
#include <vector>

#include "world/world.h"

namespace reference {

// Fills ax and ay with the acceleration of every body at its current position.
inline void accelerations(std::vector<double>& ax, std::vector<double>& ay) {
    // Only reads the world. Both vectors must already hold one entry per body, since results are
    // written by index.
    const int n = static_cast<int>(planets.size());
    const int bhCount = static_cast<int>(blackHoles.size());
    for (int i = 0; i < n; i++) {
        const Planet& p = planets[i];
        if (p.destroyed) {
            // A destroyed body gets zero instead of keeping whatever the caller's vector held.
            ax[i] = 0;
            ay[i] = 0;
            continue;
        }
        double axTotal = 0;
        double ayTotal = 0;

        const double dxSun = sun.x - p.x;
        const double dySun = sun.y - p.y;
        double distSqSun = dxSun * dxSun + dySun * dySun;
        // Softening: only the squared distance is raised, while dxSun and dySun stay true, so the
        // pull fades to zero at the centre instead of dividing by zero. At 0.05 away along x,
        // distSqSun goes from 0.0025 to 0.01 and distSun is 0.1, so half of accelSun acts; at
        // distance 0 none does. A not-a-number fails the comparison and passes through.
        if (distSqSun < 0.01) {
            distSqSun = 0.01;
        }
        const double distSun = std::sqrt(distSqSun);
        const double accelSun = G * sun.mass / distSqSun;
        axTotal += accelSun * dxSun / distSun;
        ayTotal += accelSun * dySun / distSun;

        // Terms are summed in a fixed order: Sun, holes by index, then bodies by index.
        // Floating-point addition is not associative, so another order could change the last bits.
        for (int k = 0; k < bhCount; k++) {
            const BlackHole& bh = blackHoles[k];
            if (!bh.active) {
                continue;
            }
            const double dxBh = bh.x - p.x;
            const double dyBh = bh.y - p.y;
            double distSqBh = dxBh * dxBh + dyBh * dyBh;
            if (distSqBh < 0.01) {
                distSqBh = 0.01;
            }
            const double distBh = std::sqrt(distSqBh);
            const double accelBh = G * bh.mass / distSqBh;
            axTotal += accelBh * dxBh / distBh;
            ayTotal += accelBh * dyBh / distBh;
        }

        for (int j = 0; j < n; j++) {
            const Planet& p2 = planets[j];
            if (j == i || p2.destroyed) {
                continue;
            }
            const double dx = p2.x - p.x;
            const double dy = p2.y - p.y;
            double distSq = dx * dx + dy * dy;
            if (distSq < 0.01) {
                distSq = 0.01;
            }
            const double dist = std::sqrt(distSq);
            const double accel = G * p2.mass / distSq;
            axTotal += accel * dx / dist;
            ayTotal += accel * dy / dist;
        }
        ax[i] = axTotal;
        ay[i] = ayTotal;
    }
}

// Pushes overlapping bodies apart and applies an impulse to those still approaching. Pairs are
// taken in index order and changed in place, so a body moved by one pair enters its next pair at
// the new position and velocity.
inline void handleCollisions() {
    const int n = static_cast<int>(planets.size());
    for (int i = 0; i < n; i++) {
        if (planets[i].destroyed) {
            continue;
        }
        for (int j = i + 1; j < n; j++) {
            if (planets[j].destroyed) {
                continue;
            }
            Planet& a = planets[i];
            Planet& b = planets[j];
            const double dx = b.x - a.x;
            const double dy = b.y - a.y;
            const double distSq = dx * dx + dy * dy;
            const double minDist = a.radius + b.radius;
            // Coincident bodies are skipped because a zero distance gives no direction to push
            // along. Written as a negation so that a not-a-number distance is skipped too.
            if (!(distSq < minDist * minDist && distSq > 0)) {
                continue;
            }
            const double dist = std::sqrt(distSq);
            const double nx = dx / dist;
            const double ny = dy / dist;
            const double overlap = minDist - dist;
            // Each body takes half the overlap whatever its mass: two radii of 1.5 at distance 2
            // overlap by 1, so each moves 0.5 and they end 3 apart.
            a.x = a.x - nx * overlap * 0.5;
            a.y = a.y - ny * overlap * 0.5;
            b.x = b.x + nx * overlap * 0.5;
            b.y = b.y + ny * overlap * 0.5;
            const double dvx = a.vx - b.vx;
            const double dvy = a.vy - b.vy;
            const double dvn = dvx * nx + dvy * ny;
            // The normal points from a to b, so a positive dvn means they are closing. Bodies
            // already separating are pushed apart but keep their velocities.
            if (dvn > 0) {
                const double restitution = 0.3;
                const double invMass = 1 / a.mass + 1 / b.mass;
                // With two masses of 100 closing at 10, invMass is 0.02 and the impulse 650; each
                // velocity changes by 6.5, and the pair separates at 3, which is 0.3 of the
                // closing speed.
                const double impulse = (1 + restitution) * dvn / invMass;
                a.vx = a.vx - impulse * nx / a.mass;
                a.vy = a.vy - impulse * ny / a.mass;
                b.vx = b.vx + impulse * nx / b.mass;
                b.vy = b.vy + impulse * ny / b.mass;
                if (a.isAsteroid && !b.isAsteroid) {
                    b.color = 0x64C8FF;
                }
                if (b.isAsteroid && !a.isAsteroid) {
                    a.color = 0x64C8FF;
                }
            }
        }
    }
}

// Advances the world by one time step, split into sub-steps. Each sub-step is a velocity Verlet
// move, then collisions, then losses to the Sun, the holes or excessive speed, then decay of the
// holes.
inline void computeGravityAndUpdate() {
    double currentTimeStep = timeStep * timeScale;
    if (currentTimeStep > 0.02) {
        currentTimeStep = 0.02;
    }
    // The lower bound also keeps the division below away from zero when timeScale is 0.
    if (currentTimeStep < 0.000001) {
        currentTimeStep = 0.000001;
    }
    // The quotient is truncated: a step of 0.0003 gives 6 sub-steps of 0.00005. Steps above 0.002
    // give 0, raised to 1, and the smallest step gives about 2000, cut to 800.
    int subSteps = static_cast<int>(0.002 / currentTimeStep);
    if (subSteps < 1) {
        subSteps = 1;
    }
    if (subSteps > 800) {
        subSteps = 800;
    }
    const double subTimeStep = currentTimeStep / subSteps;
    const double dt = subTimeStep;

    const int n = static_cast<int>(planets.size());
    const int bhCount = static_cast<int>(blackHoles.size());
    // A body whose position or speed is not a finite number is lost before anything moves.
    for (int i = 0; i < n; i++) {
        Planet& p = planets[i];
        if (p.destroyed) {
            continue;
        }
        if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.vx) ||
            !std::isfinite(p.vy)) {
            p.destroyed = true;
        }
    }
    for (int step = 0; step < subSteps; step++) {
        std::vector<double> ax(n, 0.0);
        std::vector<double> ay(n, 0.0);
        // All accelerations are taken before any body moves, so each body feels the others at
        // their old positions.
        accelerations(ax, ay);
        for (int i = 0; i < n; i++) {
            Planet& p = planets[i];
            if (p.destroyed) {
                continue;
            }
            p.x = p.x + (p.vx * dt + 0.5 * ax[i] * dt * dt);
            p.y = p.y + (p.vy * dt + 0.5 * ay[i] * dt * dt);
        }

        std::vector<double> axNew(n, 0.0);
        std::vector<double> ayNew(n, 0.0);
        // Kept apart from ax and ay because the velocity update averages both. They cannot serve
        // as the next sub-step's start, since collisions, captures and decay still change
        // positions and masses.
        accelerations(axNew, ayNew);
        for (int i = 0; i < n; i++) {
            Planet& p = planets[i];
            if (p.destroyed) {
                continue;
            }
            p.vx = p.vx + 0.5 * (ax[i] + axNew[i]) * dt;
            p.vy = p.vy + 0.5 * (ay[i] + ayNew[i]) * dt;
        }

        handleCollisions();

        for (int i = 0; i < n; i++) {
            Planet& p = planets[i];
            if (p.destroyed) {
                continue;
            }
            const double dist =
                std::sqrt((p.x - sun.x) * (p.x - sun.x) + (p.y - sun.y) * (p.y - sun.y));
            // The Sun is tested before the holes, so a body touching both is lost without feeding
            // a hole.
            if (dist < sun.radius + p.radius) {
                p.destroyed = true;
                continue;
            }
            // A distance from the Sun that is not a number: the body is lost.
            if (std::isnan(dist)) {
                p.destroyed = true;
                continue;
            }
            for (int k = 0; k < bhCount; k++) {
                BlackHole& bh = blackHoles[k];
                if (!bh.active) {
                    continue;
                }
                const double distBh =
                    std::sqrt((p.x - bh.x) * (p.x - bh.x) + (p.y - bh.y) * (p.y - bh.y));
                if (distBh < bh.radius + p.radius) {
                    p.destroyed = true;
                    // The hole grows at once, so bodies later in the loop meet the larger radius.
                    // The break lets only the first hole in index order gain the mass: a body of
                    // 100 adds 30.
                    bh.mass = bh.mass + 0.3 * p.mass;
                    bh.radius = (bh.mass / 500 + 1) * (5 * scale);
                    break;
                }
            }
            if (!p.destroyed) {
                const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
                // Lost unless at most 1e6, so a speed that is not a number is lost too.
                if (!(speed <= 1000000)) {
                    p.destroyed = true;
                }
            }
        }

        if (bhCount > 0) {
            for (int k = 0; k < bhCount; k++) {
                BlackHole& bh = blackHoles[k];
                if (!bh.active) {
                    continue;
                }
                // Decay applies once per sub-step, whatever its length: 800 sub-steps leave about
                // 96% of the mass.
                bh.mass = bh.mass * 0.99995;
                if (bh.mass < 1) {
                    // An inactive hole stays in the vector with its last radius, but no longer
                    // pulls, captures or decays.
                    bh.active = false;
                } else {
                    bh.radius = (bh.mass / 500 + 1) * (5 * scale);
                }
            }
        }
    }
}

}  // namespace reference
