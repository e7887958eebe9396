// Cost of drawing one frame headless, as trails grow: the trail layer in its steady state
// (view unchanged, one new point per body per frame), with the view changing every frame (the
// layer rebuilt from all trails, on every core), and the straightforward pass for comparison;
// beside the rebuild its floors: every joined point mapped to its pixel, or only read, as fast
// as vectors and the same threads allow, and the rebuild and the map floor taken in turn.
#include <benchmark/benchmark.h>

#include <chrono>
#include <cmath>
#include <cstdint>
#include <utility>
#include <vector>

#include "bench/support/trail_floor.h"
#include "platform/raster.h"
#include "render/scene.h"
#include "render/trails.h"
#include "render/view.h"
#include "testing/headless.h"
#include "world/catalogue.h"
#include "world/world.h"

namespace {

constexpr int BODIES = 50;
// Room for the points a run appends, so that growing a trail never moves it in memory.
constexpr std::size_t APPEND_RESERVE = 200000;

// Point k of body i: a near-circular orbit about the Sun whose radius breathes slowly by 5 %,
// half a world unit per point, so a long trail wears a band of pixels as a real one does.
void orbitPoint(int i, std::size_t k, double& x, double& y) {
    const double r = 30 + 5.5 * i;
    const double breathing = 1 + 0.05 * std::sin(static_cast<double>(k) * 3.0e-5 + i);
    const double angle = static_cast<double>(k) * 0.5 / r + i;
    x = 400 + r * breathing * std::cos(angle);
    y = 300 + r * breathing * std::sin(angle);
}

// The bodies of the last world built, kept between benchmarks: ten million points per body take
// a while to compute.
std::vector<Planet> keptBodies;
std::size_t keptPoints = 0;

void buildWorld(std::size_t points) {
    resetWorldGlobals();
    G = 1000;
    initSun();
    if (keptPoints == points && keptBodies.size() == BODIES) {
        planets = std::move(keptBodies);
        for (int i = 0; i < BODIES; i++) {
            Planet& p = planets[i];
            p.trailX.resize(points);  // drops what earlier runs appended, keeps the room
            p.trailY.resize(points);
            orbitPoint(i, points, p.x, p.y);
        }
        return;
    }
    keptBodies.clear();
    keptBodies.shrink_to_fit();
    keptPoints = 0;
    planets.resize(BODIES);
    for (int i = 0; i < BODIES; i++) {
        Planet& p = planets[i];
        p.radius = 1.5 + 0.1 * i;
        p.mass = 100;
        p.color = 0x102030u * static_cast<COLORREF>(i + 1) & 0xFFFFFFu;
        p.trailX.reserve(points + APPEND_RESERVE);
        p.trailY.reserve(points + APPEND_RESERVE);
        for (std::size_t k = 0; k < points; k++) {
            double x, y;
            orbitPoint(i, k, x, y);
            p.trailX.push_back(x);
            p.trailY.push_back(y);
        }
        orbitPoint(i, points, p.x, p.y);
    }
}

// Keeps the world for the next benchmark of the same size and resets the globals.
void keepWorld(std::size_t points) {
    keptBodies = std::move(planets);
    keptPoints = points;
    resetWorldGlobals();
}

// One physics frame's worth of trail: every body moves on and records its position.
void appendPoints() {
    for (int i = 0; i < BODIES; i++) {
        Planet& p = planets[i];
        orbitPoint(i, p.trailX.size(), p.x, p.y);
        p.trailX.push_back(p.x);
        p.trailY.push_back(p.y);
    }
}

void runFrames(benchmark::State& state, bool layer, bool viewChanging) {
    openHeadlessSurface();
    const auto points = static_cast<std::size_t>(state.range(0));
    buildWorld(points);
    useTrailLayer(layer);
    drawScene();  // the layer's first build is not part of the steady state
    int frame = 0;
    for (auto _ : state) {
        if (points > 0)
            appendPoints();
        if (viewChanging)
            viewOffsetX = (++frame % 2) ? 1 : 0;
        drawScene();
        benchmark::ClobberMemory();
    }
    useTrailLayer(true);
    keepWorld(points);
}

void DrawFrame(benchmark::State& state) {
    runFrames(state, true, false);
}
void DrawFrameViewChanging(benchmark::State& state) {
    runFrames(state, true, true);
}
void DrawFrameStraightforward(benchmark::State& state) {
    runFrames(state, false, true);
}

// The work no rebuild can skip when the view changes: every joined point of the world of
// DrawFrameViewChanging read once, mapped as the scene maps it and truncated to its pixel (the
// pixels summed), in vector code on as many threads as the rebuild.
void TrailMapFloor(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    buildWorld(points);
    int frame = 0;
    for (auto _ : state) {
        appendPoints();
        viewOffsetX = (++frame % 2) ? 1 : 0;
        benchmark::DoNotOptimize(trailPixelSums());
    }
    keepWorld(points);
}

// The same points only read, not mapped: what the memory alone costs.
void TrailReadFloor(benchmark::State& state) {
    const auto points = static_cast<std::size_t>(state.range(0));
    buildWorld(points);
    for (auto _ : state) {
        appendPoints();
        benchmark::DoNotOptimize(trailPointSums());
    }
    keepWorld(points);
}

// A rebuild and its map floor taken in turn, frame by frame, with the ratio of their times: on a
// shared machine the speed of the memory drifts within seconds, and the two rows above, measured
// one after the other, catch it at different moments.
void RebuildBesideFloor(benchmark::State& state) {
    using Clock = std::chrono::steady_clock;
    openHeadlessSurface();
    const auto points = static_cast<std::size_t>(state.range(0));
    buildWorld(points);
    drawScene();
    int frame = 0;
    Clock::duration rebuild{}, floor{};
    for (auto _ : state) {
        appendPoints();
        viewOffsetX = (++frame % 2) ? 1 : 0;
        const Clock::time_point start = Clock::now();
        drawScene();
        benchmark::ClobberMemory();
        const Clock::time_point drawn = Clock::now();
        benchmark::DoNotOptimize(trailPixelSums());
        const Clock::time_point mapped = Clock::now();
        rebuild += drawn - start;
        floor += mapped - drawn;
    }
    const auto ms = [&](Clock::duration d) {
        return std::chrono::duration<double, std::milli>(d).count() /
               static_cast<double>(state.iterations());
    };
    state.counters["rebuild_ms"] = ms(rebuild);
    state.counters["floor_ms"] = ms(floor);
    state.counters["ratio"] = ms(rebuild) / ms(floor);
    keepWorld(points);
}

// The default seven planets just after start-up, before any trail point exists.
void DrawFrameDefaultSystem(benchmark::State& state) {
    openHeadlessSurface();
    resetWorldGlobals();
    G = 1000;
    initSun();
    initPlanets();
    for (auto _ : state) {
        drawScene();
        benchmark::ClobberMemory();
    }
    resetWorldGlobals();
}

}  // namespace

BENCHMARK(DrawFrame)->Arg(0)->Arg(10000)->Arg(100000)->Arg(1000000)->Unit(benchmark::kMicrosecond);
// A rebuild beside its floors, a size at a time, so that each world is built once: ten million
// points per body are 8 GB.
BENCHMARK(DrawFrameViewChanging)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrailMapFloor)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrailReadFloor)->Arg(1000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildBesideFloor)
    ->Arg(1000000)
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DrawFrameStraightforward)->Arg(1000000)->Unit(benchmark::kMillisecond);
BENCHMARK(DrawFrameViewChanging)->Arg(10000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrailMapFloor)->Arg(10000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(TrailReadFloor)->Arg(10000000)->UseRealTime()->Unit(benchmark::kMillisecond);
BENCHMARK(RebuildBesideFloor)
    ->Arg(10000000)
    ->MinTime(3)
    ->UseRealTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(DrawFrameDefaultSystem)->Unit(benchmark::kMicrosecond);
