// Physics benchmarks: the heaviest frame the sandbox allows (800 sub-steps, 50 bodies, 100 active
// black holes), once with the plain scalar transcription and once with the program's
// integrator, then with the integrator limited to one and to two threads, idle and beside a
// thread that keeps a core busy; one frame of the default system; and the trail append of a
// frame with fifty bodies.
#include <benchmark/benchmark.h>

#include <atomic>
#include <cmath>
#include <cstdint>
#include <string>
#include <thread>
#include <vector>

#include "physics/accelerations.h"
#include "physics/gravity.h"
#include "physics/rules.h"
#include "physics/trails.h"
#include "platform/simd.h"
#include "testing/bits.h"
#include "testing/reference_physics.h"
#include "testing/ring_world.h"
#include "testing/threads.h"
#include "testing/world_builders.h"
#include "world/world.h"

namespace {

// The ring world with 50 bodies on five rings of ten: in the microsecond of simulated time of
// one slowest frame nothing comes near anything, so nothing is captured and nothing collides.
void buildWorstCase() {
    startEmptySystem();
    timeScale = 0.01;
    buildRingWorld(5, 10);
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
    // Decay alone, once per sub-step of the slowest frame: a hole that captured a body would hold
    // more.
    double decayed = NEW_BLACK_HOLE_MASS;
    for (int step = 0; step < MAX_SUB_STEPS; step++) {
        decayed = massAfterDecay(decayed);
    }
    for (std::size_t k = 0; k < blackHoles.size(); k++) {
        if (!blackHoles[k].active || !refHoles[k].active ||
            bits(blackHoles[k].mass) != bits(decayed) || bits(refHoles[k].mass) != bits(decayed)) {
            return "black hole " + std::to_string(k) + " captured, lost or differs";
        }
    }
    return "";
}

void runWorstCase(benchmark::State& state, void (*integrate)()) {
    const std::string problem = checkWorstCase();
    if (!problem.empty()) {
        state.SkipWithError(problem.c_str());
        return;
    }
    buildWorstCase();
    const std::vector<Planet> bodies = planets;
    const std::vector<BlackHole> holes = blackHoles;
    resetPredictionCounts();
    for (auto _ : state) {
        // Black holes lose 4 % of their mass per slowest frame; start every frame afresh.
        state.PauseTiming();
        planets = bodies;
        blackHoles = holes;
        state.ResumeTiming();
        integrate();
    }
    // Per frame: how many sub-steps took their predicted first evaluation, and how many
    // predictions were made.
    const PredictionCounts counts = predictionCounts();
    state.counters["predicted"] =
        benchmark::Counter(static_cast<double>(counts.made), benchmark::Counter::kAvgIterations);
    state.counters["taken"] =
        benchmark::Counter(static_cast<double>(counts.taken), benchmark::Counter::kAvgIterations);
    state.SetLabel(simdTargetName());
}

// The program's choice of threads (all cores) against the scalar transcription.
void PhysicsWorstCase(benchmark::State& state, void (*integrate)()) {
    runWorstCase(state, integrate);
}
BENCHMARK_CAPTURE(PhysicsWorstCase, reference, &reference::computeGravityAndUpdate)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(PhysicsWorstCase, fast, &computeGravityAndUpdate)->Unit(benchmark::kMillisecond);

// The integrator limited to the given number of threads. Wall time is what a frame costs, so
// it is measured in real time.
void PhysicsWorstCaseThreads(benchmark::State& state) {
    const ScopedWorkerThreads threads(static_cast<int>(state.range(0)));
    runWorstCase(state, &computeGravityAndUpdate);
}
BENCHMARK(PhysicsWorstCaseThreads)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

// The same with another thread spinning beside it all the time, as a busy machine would: more
// threads must not make the frame slower when there is no idle core to run them.
void PhysicsWorstCaseUnderLoad(benchmark::State& state) {
    std::atomic<bool> stop{false};
    std::thread load([&stop] {
        std::uint64_t spins = 0;
        while (!stop.load(std::memory_order_relaxed)) benchmark::DoNotOptimize(++spins);
    });
    {
        const ScopedWorkerThreads threads(static_cast<int>(state.range(0)));
        runWorstCase(state, &computeGravityAndUpdate);
    }
    stop = true;
    load.join();
}
BENCHMARK(PhysicsWorstCaseUnderLoad)->Arg(1)->Arg(2)->UseRealTime()->Unit(benchmark::kMillisecond);

void PhysicsDefaultFrame(benchmark::State& state) {
    buildDefaultSystem();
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

// One frame's trail points for fifty living bodies, with room to spare: the step every frame
// runs. The trails are emptied, their storage kept, every 4095 frames (the 3 MB they then hold stay
// in the cache).
void TrailAppend(benchmark::State& state) {
    constexpr std::size_t ROOM = std::size_t{1} << 12;
    startEmptySystem();
    for (int i = 0; i < MAX_BODIES; i++) {
        planets.push_back(makeBody(400 + i, 300));
        planets.back().trailX.reserve(ROOM);
        planets.back().trailY.reserve(ROOM);
    }
    long frame = 0;
    for (auto _ : state) {
        updatePositions();
        if (++frame % (ROOM - 1) == 0) {
            state.PauseTiming();
            for (Planet& p : planets) {
                p.trailX.clear();
                p.trailY.clear();
            }
            state.ResumeTiming();
        }
    }
    planets.clear();
}
BENCHMARK(TrailAppend)->Unit(benchmark::kNanosecond);

}  // namespace
