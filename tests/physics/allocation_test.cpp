// The integrator keeps its scratch between frames: once it has seen the largest world, a frame
// allocates nothing. Counts every global operator new of this test program.
#include <atomic>
#include <cstdlib>
#include <new>

#include "physics/collisions.h"
#include "physics/gravity.h"
#include "testing/world_fixture.h"

namespace {
std::atomic<long> allocations{0};
}  // namespace

void* operator new(std::size_t size) {
    allocations++;
    if (void* p = std::malloc(size == 0 ? 1 : size)) {
        return p;
    }
    throw std::bad_alloc();
}
// GCC, optimising, takes the malloc inside this replacement for the pairing it checks and calls
// the free below mismatched; these two functions are that pairing.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
#endif
void operator delete(void* p) noexcept {
    std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
    std::free(p);
}

namespace {

using AllocationTest = WorldTest;

TEST_F(AllocationTest, FramesAllocateNothingInSteadyState) {
    // Fifty bodies in a tight cluster (collisions every sub-step) and a hundred black holes.
    for (int i = 0; i < 50; i++) {
        planets.push_back(makeBody(200 + (i % 10) * 2.5, 200 + (i / 10) * 2.5, 0, 0, 1.5, 100));
    }
    for (int k = 0; k < 100; k++) {
        blackHoles.push_back(makeBlackHole(600 + (k % 10) * 20, 400 + (k / 10) * 20));
    }
    timeScale = 1;  // twenty sub-steps per frame
    computeGravityAndUpdate();

    const long before = allocations.load();
    for (int frame = 0; frame < 3; frame++) {
        computeGravityAndUpdate();
        handleCollisions();
    }
    EXPECT_EQ(allocations.load() - before, 0);

    // The counter does see allocations.
    planets.reserve(planets.capacity() + 1);
    EXPECT_GT(allocations.load() - before, 0);
}

}  // namespace
