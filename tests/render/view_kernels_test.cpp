// The vector mapping of trail points against worldToScreen and toPixel, bit for bit, on every
// instruction set compiled in and offered by this CPU.
#include "render/view_kernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <vector>

#include "platform/raster.h"
#include "render/view.h"
#include "testing/world_fixture.h"

namespace {

class ViewKernelsTest : public WorldTest {
   protected:
    void TearDown() override {
        hwy::SetSupportedTargetsForTest(0);
        WorldTest::TearDown();
    }
};

// World coordinates that land, at zoom 1 without pan, on the edges of the conversion: NaN,
// infinities, signed zeros, fractions on both sides of zero, the ends of the 32-bit range and
// just beyond them, the largest and the smallest doubles.
std::vector<double> edgeValues() {
    const double inf = std::numeric_limits<double>::infinity();
    return {std::numeric_limits<double>::quiet_NaN(),
            inf,
            -inf,
            0.0,
            -0.0,
            0.5,
            -0.5,
            -0.9999999999999999,
            -1.0,
            799.9999999999999,
            800.0,
            599.5,
            2147483646.9999998,
            2147483647.0,
            2147483647.5,
            2147483648.0,
            -2147483648.0,
            -2147483648.9999995,
            -2147483649.0,
            1e19,
            -1e19,
            std::numeric_limits<double>::max(),
            std::numeric_limits<double>::denorm_min(),
            -std::numeric_limits<double>::denorm_min()};
}

TEST_F(ViewKernelsTest, PixelsEqualTheScalarMappingOnEveryInstructionSet) {
    struct View {
        double mapScale, offsetX, offsetY;
    };
    const View views[] = {
        {1, 0, 0},
        {0.1, 0, 0},
        {0.37, 12.5, -40.25},
        {100, -3, 7},
        {1.05 * 1.05 * 1.05, 1e10, 0.5},
        {3e-10, 0, 0},  // pushes ordinary points beyond the 32-bit range
    };
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> near(-300, 1100);
    std::uniform_real_distribution<double> far(-5e9, 5e9);
    std::vector<double> common = edgeValues();
    for (int k = 0; k < 400; k++) common.push_back(k % 4 == 0 ? far(rng) : near(rng));
    for (int k = 0; k < 100; k++) common.push_back(std::floor(near(rng)));

    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    for (const std::int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        ASSERT_STREQ(viewTargetName(), hwy::TargetName(target));
        for (const View& v : views) {
            mapScale = v.mapScale;
            viewOffsetX = v.offsetX;
            viewOffsetY = v.offsetY;
            // Points that this view maps to within a few units in the last place of a pixel's
            // edge, where a different order of the operations truncates to another pixel.
            std::vector<double> values = common;
            for (int pixel = -40; pixel < 840; pixel += 3) {
                double w = screenToWorld(pixel, pixel).x;
                for (int k = 0; k < 3; k++) w = std::nextafter(w, -1e300);
                for (int k = 0; k < 7; k++, w = std::nextafter(w, 1e300)) values.push_back(w);
            }
            for (const std::size_t step : {1u, 2u}) {
                for (const std::size_t count : {0u, 1u, 2u, 3u, 7u, 8u, 9u, 17u, 600u}) {
                    // Exactly as long as the points named, so a read beyond them is caught by
                    // the address sanitizer.
                    const std::size_t length = count == 0 ? 0 : (count - 1) * step + 1;
                    std::vector<double> x(length), y(length);
                    for (std::size_t k = 0; k < length; k++) {
                        x[k] = values[(k * 7 + count) % values.size()];
                        y[k] = values[(k * 13 + 5) % values.size()];
                    }
                    std::vector<std::int32_t> px(count), py(count);
                    mapToPixels(x.data(), y.data(), count, step,
                                {mapScale, viewOffsetX, viewOffsetY}, px.data(), py.data());
                    for (std::size_t k = 0; k < count; k++) {
                        const ScreenPoint s = worldToScreen(x[k * step], y[k * step]);
                        ASSERT_EQ(px[k], toPixel(s.x))
                            << hwy::TargetName(target) << ", scale " << mapScale << ", step "
                            << step << ", count " << count << ", x " << x[k * step];
                        ASSERT_EQ(py[k], toPixel(s.y))
                            << hwy::TargetName(target) << ", scale " << mapScale << ", step "
                            << step << ", count " << count << ", y " << y[k * step];
                    }
                }
            }
        }
    }
}

}  // namespace
