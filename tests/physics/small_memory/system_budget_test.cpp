// The trails' budget as the page's memory gives it: built into a WebAssembly memory that may grow
// to 80 MiB only (tests/CMakeLists.txt), where an allocation beyond it would end the test.
#include <emscripten/heap.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "physics/trails.h"
#include "testing/world_fixture.h"

namespace {

using SystemBudgetTest = WorldTest;

// Fifty new bodies' trails run three times past their part of the budget: the budget follows
// the memory's maximum, the trails reach it and keep their newest points, and the memory grows
// no further than the budget allows for.
TEST_F(SystemBudgetTest, FiftyTrailsRunFarPastTheBudgetWithinTheMemory) {
    setTrailBudget(0);
    const std::uint64_t budget = trailBudget();
    const std::size_t limit = trailPointLimit();
    const std::size_t heapBefore = emscripten_get_heap_size();
    ASSERT_LT(budget, emscripten_get_heap_max() / 2);
    ASSERT_GT(limit, static_cast<std::size_t>(TRAIL_RESERVE));  // the trails grow, then stop

    planets.clear();
    for (int i = 0; i < MAX_BODIES; i++) {
        planets.push_back(makeBody(0, 0));
        planets.back().trailX.reserve(TRAIL_RESERVE);  // as every new body's
        planets.back().trailY.reserve(TRAIL_RESERVE);
    }
    const auto frames = static_cast<int>(3 * limit);
    for (int frame = 0; frame < frames; frame++) {
        for (Planet& p : planets) p.x = frame;
        updatePositions();
    }

    std::uint64_t held = 0;
    for (const Planet& p : planets) {
        held += (p.trailX.capacity() + p.trailY.capacity()) * sizeof(double);
        const std::size_t n = p.trailX.size();
        EXPECT_GE(n, limit * 9 / 10);
        EXPECT_LE(n, limit);
        EXPECT_EQ(p.trailX.back(), frames - 1);
        EXPECT_EQ(p.trailX.back() - p.trailX.front(), static_cast<double>(n - 1));
    }
    EXPECT_LE(held, budget);
    EXPECT_LE(emscripten_get_heap_size(), heapBefore + 2 * budget);
    setTrailBudget(0);
}

}  // namespace
