// Trails under the memory budget: as before where it allows full trails; at a small budget every
// trail keeps the same newest stretch and the storage stays within the budget.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>

#include "physics/trails.h"
#include "testing/world_fixture.h"

namespace {

// The budget that leaves each trail sequence exactly `points` points.
std::uint64_t budgetFor(std::size_t points) {
    return std::uint64_t{2 * MAX_BODIES + 1} * sizeof(double) * points;
}

class TrailBudgetTest : public WorldTest {
   protected:
    void TearDown() override {
        setTrailBudget(0);  // the system's again
        WorldTest::TearDown();
    }
};

// A budget that holds full trails: a trail grown from nothing keeps every point up to MAX_TRAIL
// and then drops its oldest million, as without a budget.
TEST_F(TrailBudgetTest, WhereFullTrailsFitEveryPointUpToMaxTrailIsKept) {
    setTrailBudget(budgetFor(MAX_TRAIL));
    ASSERT_EQ(trailPointLimit(), static_cast<std::size_t>(MAX_TRAIL));
    planets = {makeBody(0, 0)};
    Planet& p = planets[0];
    for (int k = 0; k < MAX_TRAIL; k++) {
        p.x = k;
        updatePositions();
    }
    ASSERT_EQ(p.trailX.size(), static_cast<std::size_t>(MAX_TRAIL));
    EXPECT_EQ(p.trailX.front(), 0);
    EXPECT_EQ(p.trailX.back(), MAX_TRAIL - 1);

    p.x = MAX_TRAIL;
    updatePositions();
    ASSERT_EQ(p.trailX.size(), 9000001u);
    EXPECT_EQ(p.trailX.front(), 1000000);
    EXPECT_EQ(p.trailX.back(), MAX_TRAIL);
    EXPECT_LE(p.trailX.capacity(), trailPointLimit());
}

// Fifty trails, started at different frames, run far past a budget of 25 000 points a trail:
// after every frame each holds an unbroken stretch ending at the newest point, no sequence has
// room for more than its part of the budget, and in the end every trail holds between 90 and 100
// per cent of its part.
TEST_F(TrailBudgetTest, AtTheBudgetEveryTrailKeepsItsNewestPointsWithinItsPart) {
    constexpr std::size_t LIMIT = 25000;
    setTrailBudget(budgetFor(LIMIT));
    ASSERT_EQ(trailPointLimit(), LIMIT);
    planets.clear();
    for (int i = 0; i < MAX_BODIES; i++) {
        planets.push_back(makeBody(0, 0));
        planets.back().destroyed = true;  // records nothing until its start
    }
    constexpr int FRAMES = 4 * static_cast<int>(LIMIT);
    int faults = 0;
    for (int frame = 0; frame < FRAMES && faults < 5; frame++) {
        std::uint64_t held = 0;
        for (int i = 0; i < MAX_BODIES; i++) {
            Planet& p = planets[static_cast<std::size_t>(i)];
            p.destroyed = frame < i * 300;
            p.x = frame;
            p.y = -frame;
        }
        updatePositions();
        for (const Planet& p : planets) {
            held += (p.trailX.capacity() + p.trailY.capacity()) * sizeof(double);
            if (p.trailX.capacity() > LIMIT || p.trailY.capacity() > LIMIT)
                faults++;
            if (p.destroyed)
                continue;
            const std::size_t n = p.trailX.size();
            if (n == 0 || p.trailX.back() != frame || p.trailY.back() != -frame ||
                p.trailX.back() - p.trailX.front() != static_cast<double>(n - 1) ||
                p.trailY.size() != n || p.trailY.front() != -p.trailX.front())
                faults++;
        }
        if (held > budgetFor(LIMIT))
            faults++;
        EXPECT_EQ(faults, 0) << "frame " << frame;
    }
    for (const Planet& p : planets) {
        EXPECT_GE(p.trailX.size(), LIMIT * 9 / 10);
        EXPECT_LE(p.trailX.size(), LIMIT);
    }
}

}  // namespace
