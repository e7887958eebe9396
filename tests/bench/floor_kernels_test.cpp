// The floors' sums of a run against a plain scalar loop, on every instruction set compiled in
// and offered by this CPU: the mapped pixels bit for bit as worldToScreen and toPixel give them,
// and every point read.
#include "bench/support/floor_kernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <bit>
#include <cstdint>
#include <random>
#include <vector>

#include "platform/raster.h"
#include "render/view.h"
#include "testing/view_mapping.h"
#include "testing/world_fixture.h"

namespace {

class FloorKernelsTest : public WorldTest {
   protected:
    void TearDown() override {
        hwy::SetSupportedTargetsForTest(0);
        WorldTest::TearDown();
    }
};

// The sums of a run against the scalar mapping and plain reads, at every count around the
// width of a vector and for both steps, on the edge values of the conversion.
TEST_F(FloorKernelsTest, SumsEqualTheScalarLoopOnEveryInstructionSet) {
    std::vector<double> values = conversionEdgeValues();
    std::mt19937_64 rng(5);
    std::uniform_real_distribution<double> near(-300, 1100);
    for (int k = 0; k < 200; k++) values.push_back(near(rng));
    const ViewMapping views[] = {{1, 0, 0}, {0.37, 12.5, -40.25}, {3e-10, 0, 0}};
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const ViewMapping& v : views) {
            useView(v);
            for (const std::size_t step : {1u, 2u}) {
                for (std::size_t count = 0; count <= 40; count++) {
                    const std::size_t length = count == 0 ? 0 : (count - 1) * step + 1;
                    std::vector<double> x(length), y(length);
                    for (std::size_t k = 0; k < length; k++) {
                        x[k] = values[(k * 7 + count) % values.size()];
                        y[k] = values[(k * 13 + 5) % values.size()];
                    }
                    PointSums pixels{0, 0}, bits{0, 0};
                    for (std::size_t k = 0; k < count; k++) {
                        const ScreenPoint s = worldToScreen(x[k * step], y[k * step]);
                        pixels.x += static_cast<std::uint32_t>(toPixel(s.x));
                        pixels.y += static_cast<std::uint32_t>(toPixel(s.y));
                        bits.x += std::bit_cast<std::uint64_t>(x[k * step]);
                        bits.y += std::bit_cast<std::uint64_t>(y[k * step]);
                    }
                    SCOPED_TRACE(testing::Message()
                                 << hwy::TargetName(target) << ", scale " << v.mapScale << ", step "
                                 << step << ", count " << count);
                    const PointSums mapped = sumPixels(x.data(), y.data(), count, step, v);
                    EXPECT_EQ(mapped.x, pixels.x);
                    EXPECT_EQ(mapped.y, pixels.y);
                    const PointSums read = sumPointBits(x.data(), y.data(), count, step);
                    EXPECT_EQ(read.x, bits.x);
                    EXPECT_EQ(read.y, bits.y);
                }
            }
        }
    }
}

}  // namespace
