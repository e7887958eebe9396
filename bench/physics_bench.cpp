// Physics benchmarks: the heaviest frame the sandbox allows (800 sub-steps, 50 bodies, 100 active
// black holes), once with the plain scalar transcription and once with the program's
// integrator, and one frame of the default system.
#include <benchmark/benchmark.h>

#include <cmath>
#include <string>
#include <vector>

#include "physics/gravity.h"
#include "physics/kernels.h"
#include "testing/bits.h"
#include "testing/reference_physics.h"
#include "testing/world_builders.h"
#include "world/world.h"

namespace {

// 50 bodies on five rings of ten and 100 black holes on five rings of twenty in between, all at
// least ten units apart, moving at circular speed: in the microsecond of simulated time of one
// slowest frame nothing comes near anything, so nothing is captured and nothing collides.
void buildWorstCase() {
    startEmptySystem();
    timeScale = 0.01;
    const double twoPi = 6.283185307179586;
    for (int ring = 0; ring < 5; ring++) {
        const double r = 40 + 20 * ring;
        const double v = std::sqrt(sun.mass * G / r);
        for (int k = 0; k < 10; k++) {
            const double a = twoPi * k / 10;
            planets.push_back(makeBody(sun.x + std::cos(a) * r, sun.y + std::sin(a) * r,
                                       -std::sin(a) * v, std::cos(a) * v));
        }
        for (int k = 0; k < 20; k++) {
            const double a = twoPi * (k + 0.5) / 20;
            blackHoles.push_back(
                makeBlackHole(sun.x + std::cos(a) * (r + 10), sun.y + std::sin(a) * (r + 10)));
        }
    }
}

// Runs one worst-case frame with both integrators; returns what is wrong, or "" when nothing
// was destroyed or deactivated and both ended bit for bit in the same state.
std::string checkWorstCase() {
    buildWorstCase();
    reference::computeGravityAndUpdate();
    const std::vector<Planet> refBodies = planets;
    const std::vector<BlackHole> refHoles = blackHoles;
    buildWorstCase();
    computeGravityAndUpdate();
    if (planets.size() != 50 || blackHoles.size() != 100) {
        return "wrong world size";
    }
    for (std::size_t i = 0; i < planets.size(); i++) {
        const Planet& p = planets[i];
        const Planet& q = refBodies[i];
        if (p.destroyed || q.destroyed) {
            return "a body was destroyed";
        }
        if (bits(p.x) != bits(q.x) || bits(p.y) != bits(q.y) || bits(p.vx) != bits(q.vx) ||
            bits(p.vy) != bits(q.vy)) {
            return "fast and reference differ at body " + std::to_string(i);
        }
    }
    // Decay alone, 800 times: a hole that captured a body would hold more.
    double decayed = 500;
    for (int step = 0; step < 800; step++) {
        decayed = decayed * 0.99995;
    }
    for (std::size_t k = 0; k < blackHoles.size(); k++) {
        if (!blackHoles[k].active || !refHoles[k].active ||
            bits(blackHoles[k].mass) != bits(decayed) || bits(refHoles[k].mass) != bits(decayed)) {
            return "black hole " + std::to_string(k) + " captured, lost or differs";
        }
    }
    return "";
}

void PhysicsWorstCase(benchmark::State& state, void (*integrate)()) {
    const std::string problem = checkWorstCase();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    buildWorstCase();
    const std::vector<Planet> bodies = planets;
    const std::vector<BlackHole> holes = blackHoles;
    for (auto _ : state) {
        // Black holes lose 4 % of their mass per slowest frame; start every frame afresh.
        state.PauseTiming();
        planets = bodies;
        blackHoles = holes;
        state.ResumeTiming();
        integrate();
    }
    state.SetLabel(simdTargetName());
}
BENCHMARK_CAPTURE(PhysicsWorstCase, reference, &reference::computeGravityAndUpdate)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PhysicsWorstCase, fast, &computeGravityAndUpdate)->Unit(benchmark::kMillisecond);

void PhysicsDefaultFrame(benchmark::State& state) {
    buildDefaultSystem();
    timeScale = 50;
    const std::vector<Planet> start = planets;
    int frame = 0;
    for (auto _ : state) {
        // Restart now and then so the system measured stays the default one.
        if (++frame == 1000) {
            planets = start;
            frame = 0;
        }
        computeGravityAndUpdate();
    }
    state.SetLabel(simdTargetName());
}
BENCHMARK(PhysicsDefaultFrame)->Unit(benchmark::kMicrosecond);

}  // namespace
