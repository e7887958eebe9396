// The floor of a trail rebuild against a plain scalar loop over every joined point: the floor
// must read, map and truncate every point the trail pass joins, whatever the instruction set
// and the number of threads, or it is no floor.
#include "bench/support/trail_floor.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/raster.h"
#include "platform/workers.h"
#include "render/trails.h"
#include "render/view.h"
#include "testing/world_fixture.h"

namespace {

class TrailFloorTest : public WorldTest {
   protected:
    void TearDown() override {
        hwy::SetSupportedTargetsForTest(0);
        setWorkerThreads(0);
        WorldTest::TearDown();
    }
};

// Trails of every length the step rule and the pieces treat apart: none, one point, a few,
// both sides of the step threshold, odd and even sizes above it, and long enough in all to be
// spread over threads and cut into several pieces. Now and then a point off the surface, far
// beyond any pixel, or not a number.
void buildTrails() {
    std::mt19937_64 rng(7);
    std::uniform_real_distribution<double> near(-200, 1000);
    std::uniform_real_distribution<double> unit(0, 1);
    const double odd[] = {1e12, -1e12, std::numeric_limits<double>::quiet_NaN(),
                          std::numeric_limits<double>::infinity()};
    for (const int points : {0, 1, 2, 3, 17, 50000, 50001, 50002, 120001, 70000, 66000}) {
        Planet p = makeBody(400, 300);
        for (int k = 0; k < points; k++) {
            const bool hostile = unit(rng) < 0.001;
            p.trailX.push_back(hostile ? odd[rng() % 4] : near(rng));
            p.trailY.push_back(hostile ? odd[rng() % 4] : near(rng));
        }
        planets.push_back(p);
    }
}

// `add(sums, x, y)` for every joined point of every trail, in the rebuild's steps.
template <class Add>
PointSums sumJoinedPoints(Add add) {
    PointSums sums{0, 0};
    for (const Planet& p : planets) {
        const std::size_t n = p.trailX.size();
        if (n <= 1)
            continue;
        const std::size_t step = static_cast<std::size_t>(trailStep(n));
        for (std::size_t j = 0; j < n; j += step) add(sums, p.trailX[j], p.trailY[j]);
    }
    return sums;
}

PointSums scalarPixelSums() {
    return sumJoinedPoints([](PointSums& sums, double x, double y) {
        const ScreenPoint s = worldToScreen(x, y);
        sums.x += static_cast<std::uint32_t>(toPixel(s.x));
        sums.y += static_cast<std::uint32_t>(toPixel(s.y));
    });
}

PointSums scalarPointSums() {
    return sumJoinedPoints([](PointSums& sums, double x, double y) {
        sums.x += std::bit_cast<std::uint64_t>(x);
        sums.y += std::bit_cast<std::uint64_t>(y);
    });
}

TEST_F(TrailFloorTest, ReadsAndMapsEveryJoinedPointOnEveryInstructionSet) {
    buildTrails();
    struct View {
        double mapScale, offsetX, offsetY;
    };
    const View views[] = {{1, 0, 0}, {0.37, 12.5, -40.25}, {100, -3, 7}, {3e-10, 0, 0}};
    const PointSums points = scalarPointSums();
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const int threads : {1, 2}) {
            setWorkerThreads(threads);
            SCOPED_TRACE(testing::Message()
                         << hwy::TargetName(target) << ", " << threads << " threads");
            const PointSums read = trailPointSums();
            EXPECT_EQ(read.x, points.x);
            EXPECT_EQ(read.y, points.y);
            for (const View& v : views) {
                mapScale = v.mapScale;
                viewOffsetX = v.offsetX;
                viewOffsetY = v.offsetY;
                const PointSums expected = scalarPixelSums();
                const PointSums mapped = trailPixelSums();
                EXPECT_EQ(mapped.x, expected.x) << "scale " << v.mapScale;
                EXPECT_EQ(mapped.y, expected.y) << "scale " << v.mapScale;
            }
        }
    }
}

}  // namespace
