// The sub-stepped velocity-Verlet integrator: how a frame is cut into sub-steps, how bodies
// drift and are kicked, and what each sub-step does after the move: collisions, captures, the
// speed cut-off and black-hole decay. Everything here is scalar over the records, in the order
// that makes a run reproducible bit for bit; the accelerations come from accelerations.cpp, the
// numbers and the rules from rules.h.
#include "physics/gravity.h"

#include <cmath>
#include <vector>

#include "physics/accelerations.h"
#include "physics/collisions.h"
#include "physics/gathering.h"
#include "physics/rules.h"
#include "world/world.h"

namespace {

bool fellIntoTheSun(const Planet& p, double dist) {
    return dist < sun.radius + p.radius;
}

// The first active black hole in index order that holds the body takes it, and only that one
// grows. True when the body was captured.
bool capturedByABlackHole(Planet& p, const CaptureCandidates& holes) {
    for (int h = 0; h < holes.holeCount; h++) {
        BlackHole& bh = blackHoles[holes.holeIndex[h]];
        const double distBh = std::sqrt((p.x - bh.x) * (p.x - bh.x) + (p.y - bh.y) * (p.y - bh.y));
        if (distBh < bh.radius + p.radius) {
            bh.mass = bh.mass + CAPTURE_GROWTH * p.mass;
            bh.radius = captureRadius(bh.mass);
            return true;
        }
    }
    return false;
}

// "Not at most" rather than "greater": a speed that is not a number is lost too, like one that
// is too fast, while exactly MAX_SPEED still survives.
bool tooFast(const Planet& p) {
    const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    return !(speed <= MAX_SPEED);
}

// Bodies that fell into the Sun or a black hole, or became too fast, are destroyed. All three
// comparisons are strict: a body exactly at the capture distance or exactly at MAX_SPEED
// survives.
// The black holes are the ones that were active when the sub-step began; none moves or changes
// radius before this pass.
void captureAndEscape(int n) {
    const CaptureCandidates holes = captureCandidates();
    // Once a black hole has grown in this pass the pre-test used an outdated radius, so every
    // later body takes the exact scan.
    bool holeGrew = false;
    for (int i = 0; i < n; i++) {
        Planet& p = planets[i];
        if (p.destroyed) {
            continue;
        }
        const double dist =
            std::sqrt((p.x - sun.x) * (p.x - sun.x) + (p.y - sun.y) * (p.y - sun.y));
        // A body whose position is no longer a number is lost as well: no test below could ever
        // remove it, and as a source it would go on turning every other body's pull into
        // not-a-number.
        if (fellIntoTheSun(p, dist) || std::isnan(dist)) {
            p.destroyed = true;
            continue;
        }
        if (holes.holeCount > 0 && (holeGrew || holes.near[i] != 0.0) &&
            capturedByABlackHole(p, holes)) {
            p.destroyed = true;
            holeGrew = true;
            continue;  // a captured body is not tested for speed
        }
        if (tooFast(p)) {
            p.destroyed = true;
        }
    }
}

void decayBlackHoles() {
    for (BlackHole& bh : blackHoles) {
        if (!bh.active) {
            continue;
        }
        bh.mass = massAfterDecay(bh.mass);
        if (decayedAway(bh.mass)) {
            bh.active = false;
        } else {
            bh.radius = captureRadius(bh.mass);
        }
    }
}

void subStep(int n, double dt, bool lastOfFrame) {
    // Accelerations are evaluated afresh at the start of each sub-step rather than carried over
    // from the previous one: collisions and captures since then have moved or removed bodies.
    const auto [ax, ay] = evaluateAtStart();

    // Every body moves before any new acceleration is computed.
    for (int i = 0; i < n; i++) {
        Planet& p = planets[i];
        if (p.destroyed) {
            continue;
        }
        p.x = p.x + (p.vx * dt + 0.5 * ax[i] * dt * dt);
        p.y = p.y + (p.vy * dt + 0.5 * ay[i] * dt * dt);
    }

    const auto [axNew, ayNew] = evaluateAfterDrift(lastOfFrame);
    for (int i = 0; i < n; i++) {
        Planet& p = planets[i];
        if (p.destroyed) {
            continue;
        }
        p.vx = p.vx + 0.5 * (ax[i] + axNew[i]) * dt;
        p.vy = p.vy + 0.5 * (ay[i] + ayNew[i]) * dt;
    }

    handleCollisions();
    captureAndEscape(n);
    if (!blackHoles.empty()) {
        decayBlackHoles();
    }
}

// A body whose position or speed is no longer a finite number (a speed pressed up until it
// overflowed, a lost body revived where it stood) is lost before it moves: as a source its
// pull would be 0 x infinity for every other body and take them all with it.
void loseBodiesThatAreNotFinite() {
    for (Planet& p : planets) {
        if (!p.destroyed && !(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.vx) &&
                              std::isfinite(p.vy))) {
            p.destroyed = true;
        }
    }
}

}  // namespace

SubStepPlan planSubSteps() {
    double currentTimeStep = timeStep * timeScale;
    // The sandbox stops speeding up rather than take steps too coarse for close orbits.
    if (currentTimeStep > MAX_FRAME_TIME_STEP) {
        currentTimeStep = MAX_FRAME_TIME_STEP;
    }
    // Keeps SUB_STEP_DIVIDEND / currentTimeStep small enough for an int.
    if (currentTimeStep < MIN_FRAME_TIME_STEP) {
        currentTimeStep = MIN_FRAME_TIME_STEP;
    }
    int subSteps = static_cast<int>(SUB_STEP_DIVIDEND / currentTimeStep);
    if (subSteps < 1) {
        subSteps = 1;
    }
    if (subSteps > MAX_SUB_STEPS) {
        subSteps = MAX_SUB_STEPS;
    }
    return {currentTimeStep, subSteps, currentTimeStep / subSteps};
}

void computeGravityAndUpdate() {
    const SubStepPlan plan = planSubSteps();
    // The sequence does not change length during a frame.
    const int n = static_cast<int>(planets.size());
    loseBodiesThatAreNotFinite();
    beginEvaluationFrame();
    for (int step = 0; step < plan.subSteps; step++) {
        subStep(n, plan.subTimeStep, step == plan.subSteps - 1);
    }
}
