// The vector mapping of trail points against worldToScreen and toPixel, bit for bit, on every
// instruction set compiled in and offered by this CPU.
#include "render/view_kernels.h"

#include <gtest/gtest.h>
#include <hwy/targets.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <random>
#include <vector>

#include "platform/raster.h"
#include "platform/surface.h"
#include "render/view.h"
#include "testing/view_mapping.h"
#include "testing/world_fixture.h"

namespace {

class ViewKernelsTest : public WorldTest {
   protected:
    void TearDown() override {
        hwy::SetSupportedTargetsForTest(0);
        WorldTest::TearDown();
    }
};

TEST_F(ViewKernelsTest, PixelsEqualTheScalarMappingOnEveryInstructionSet) {
    const ViewMapping views[] = {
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
    std::vector<double> common = conversionEdgeValues();
    for (int k = 0; k < 400; k++) common.push_back(k % 4 == 0 ? far(rng) : near(rng));
    for (int k = 0; k < 100; k++) common.push_back(std::floor(near(rng)));

    const std::vector<std::int64_t> targets = hwy::SupportedAndGeneratedTargets();
    ASSERT_FALSE(targets.empty());
    for (const std::int64_t target : targets) {
        hwy::SetSupportedTargetsForTest(target);
        for (const ViewMapping& v : views) {
            useView(v);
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

// Where pixels lie in a layer and which steps need a line walk, against the contract: the
// index of every pixel, every listed step longer than one pixel, and every longer step left
// out lying wholly beyond one edge. Pixels cluster about the layer's edges and reach the ends
// of the 32-bit range, where a difference no longer fits in 32 bits.
TEST_F(ViewKernelsTest, LayerIndicesListEveryStepThatCanCrossTheLayer) {
    constexpr std::int32_t width = 37, height = 23;
    const std::int32_t extremes[] = {INT32_MIN, INT32_MIN + 1, -1000, INT32_MAX - 1, INT32_MAX};
    std::mt19937 rng(3);
    const auto coordinate = [&](std::int32_t size) {
        const std::uint32_t kind = rng() % 16;
        if (kind == 0)
            return extremes[rng() % 5];
        if (kind < 6)  // about an edge
            return static_cast<std::int32_t>(rng() % 7) - 3 + (kind % 2 == 0 ? 0 : size);
        if (kind < 8)
            return static_cast<std::int32_t>(rng() % (3 * size)) - size;
        return static_cast<std::int32_t>(rng() % static_cast<std::uint32_t>(size));
    };
    const auto beyondOneEdge = [](std::int64_t a, std::int64_t b, std::int64_t size) {
        return (a < 0 && b < 0) || (a >= size && b >= size);
    };
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const std::size_t count : {0u, 1u, 2u, 5u, 16u, 17u, 33u, 513u}) {
            SCOPED_TRACE(testing::Message() << hwy::TargetName(target) << ", count " << count);
            for (int round = 0; round < 20; round++) {
                std::vector<std::int32_t> px(count), py(count);
                for (std::size_t k = 0; k < count; k++) {
                    // Mostly small steps, as along a trail, else anywhere; a pixel at the end
                    // of the range stays put rather than step beyond it.
                    const bool walk = k > 0 && rng() % 3 != 0;
                    const auto near = [&](std::int32_t from) {
                        const bool end = from > INT32_MAX - 2 || from < INT32_MIN + 2;
                        return end ? from : from + static_cast<std::int32_t>(rng() % 5) - 2;
                    };
                    px[k] = walk ? near(px[k - 1]) : coordinate(width);
                    py[k] = walk ? near(py[k - 1]) : coordinate(height);
                }
                std::vector<std::uint32_t> index(count), jumps(count);
                const std::size_t listed = layerIndices(px.data(), py.data(), count, width, height,
                                                        index.data(), jumps.data());
                std::vector<bool> isListed(count);
                for (std::size_t n = 0; n < listed; n++) {
                    ASSERT_TRUE(jumps[n] >= 1 && jumps[n] < count);
                    ASSERT_TRUE(n == 0 || jumps[n] > jumps[n - 1]);
                    isListed[jumps[n]] = true;
                }
                for (std::size_t k = 0; k < count; k++) {
                    const bool on = px[k] >= 0 && px[k] < width && py[k] >= 0 && py[k] < height;
                    ASSERT_EQ(index[k], on ? static_cast<std::uint32_t>(py[k] * width + px[k])
                                           : std::uint32_t{width * height})
                        << "pixel " << px[k] << ", " << py[k];
                    if (k == 0)
                        continue;
                    const std::int64_t ax = px[k - 1], ay = py[k - 1], bx = px[k], by = py[k];
                    const bool longer = std::abs(bx - ax) > 1 || std::abs(by - ay) > 1;
                    const bool outside =
                        beyondOneEdge(ax, bx, width) || beyondOneEdge(ay, by, height);
                    if (isListed[k]) {
                        ASSERT_TRUE(longer)
                            << "listed: " << ax << "," << ay << " to " << bx << "," << by;
                    } else {
                        ASSERT_TRUE(!longer || outside)
                            << "left out: " << ax << "," << ay << " to " << bx << "," << by;
                    }
                }
            }
        }
    }
}

// Runs on the layer, whole or with one pixel off it (just beyond an edge, far away, or not a
// number), at every count around the width of a vector, both steps: the pixels always as the
// scalar mapping gives them, the answer whether all lie on the layer, and then their places.
// The points a step of 2 skips are not numbers; reading one would show.
TEST_F(ViewKernelsTest, MapToLayerTellsWhetherARunLiesWhollyOnTheLayer) {
    const ViewMapping views[] = {{1, 0, 0}, {0.37, 12.5, -40.25}, {2.5, -3, 7}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    std::mt19937 rng(17);
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const ViewMapping& v : views) {
            useView(v);
            const auto worldX = [&](double pixel) { return screenToWorld(pixel, 0).x; };
            const auto worldY = [&](double pixel) { return screenToWorld(0, pixel).y; };
            // Beyond each edge by a pixel, or just inside it (a fraction below 0 truncates to
            // 0), far off and not a number.
            const double offX[] = {worldX(WIDTH + 0.25), worldX(-1.25), 1e12, nan};
            const double offY[] = {worldY(HEIGHT + 0.25), worldY(-1.25), -1e12, nan};
            const double edgeX[] = {worldX(-0.25), worldX(WIDTH - 0.25)};
            const double edgeY[] = {worldY(-0.25), worldY(HEIGHT - 0.25)};
            for (const std::size_t step : {1u, 2u}) {
                for (const std::size_t count : {1u, 2u, 3u, 4u, 5u, 7u, 8u, 9u, 16u, 17u, 513u}) {
                    for (int round = 0; round < 12; round++) {
                        SCOPED_TRACE(testing::Message()
                                     << hwy::TargetName(target) << ", scale " << v.mapScale
                                     << ", step " << step << ", count " << count << ", round "
                                     << round);
                        const std::size_t length = (count - 1) * step + 1;
                        std::vector<double> x(length, nan), y(length, nan);
                        for (std::size_t k = 0; k < count; k++) {
                            const std::uint32_t kind = rng() % 8;
                            x[k * step] =
                                kind == 0 ? edgeX[rng() % 2] : worldX(0.5 + rng() % (WIDTH - 1));
                            y[k * step] =
                                kind == 1 ? edgeY[rng() % 2] : worldY(0.5 + rng() % (HEIGHT - 1));
                        }
                        if (round % 2 == 1) {  // one pixel off, anywhere, the last one too
                            const std::size_t k = round == 1 ? count - 1 : rng() % count;
                            if (rng() % 2 == 0)
                                x[k * step] = offX[rng() % 4];
                            else
                                y[k * step] = offY[rng() % 4];
                        }
                        std::vector<std::int32_t> px(count), py(count);
                        std::vector<std::uint32_t> index(count);
                        const bool whole = mapToLayer(x.data(), y.data(), count, step, v, WIDTH,
                                                      HEIGHT, px.data(), py.data(), index.data());
                        bool on = true;
                        for (std::size_t k = 0; k < count; k++) {
                            const ScreenPoint s = worldToScreen(x[k * step], y[k * step]);
                            ASSERT_EQ(px[k], toPixel(s.x)) << "point " << k;
                            ASSERT_EQ(py[k], toPixel(s.y)) << "point " << k;
                            on = on && px[k] >= 0 && px[k] < WIDTH && py[k] >= 0 && py[k] < HEIGHT;
                        }
                        ASSERT_EQ(whole, on);
                        ASSERT_EQ(whole, round % 2 == 0);
                        for (std::size_t k = 0; whole && k < count; k++)
                            ASSERT_EQ(index[k], static_cast<std::uint32_t>(py[k] * WIDTH + px[k]));
                    }
                }
            }
        }
    }
}

// A run wandering over a small layer, mostly by a pixel at a time and now and then by more: the
// bytes painted are exactly the pixels of its points, and the steps listed exactly the longer
// ones, across the edges of the vectors and in the last lanes.
TEST_F(ViewKernelsTest, PaintRunPaintsEveryPointAndListsEveryLongerStep) {
    constexpr std::int32_t width = 37, height = 23;
    constexpr std::uint8_t id = 7;
    std::mt19937 rng(23);
    for (const std::int64_t target : hwy::SupportedAndGeneratedTargets()) {
        hwy::SetSupportedTargetsForTest(target);
        for (const std::size_t count : {0u, 1u, 2u, 5u, 8u, 9u, 16u, 17u, 33u, 513u}) {
            SCOPED_TRACE(testing::Message() << hwy::TargetName(target) << ", count " << count);
            for (int round = 0; round < 20; round++) {
                std::vector<std::int32_t> px(count), py(count);
                std::vector<std::uint32_t> index(count);
                std::vector<std::uint8_t> expected(width * height);
                std::vector<std::uint32_t> longer;
                for (std::size_t k = 0; k < count; k++) {
                    const auto move = [&](std::int32_t from, std::int32_t size) {
                        const bool far = rng() % 10 == 0;
                        const std::int32_t by = static_cast<std::int32_t>(rng() % (far ? 9 : 3));
                        return std::clamp(from + by - (far ? 4 : 1), 0, size - 1);
                    };
                    px[k] =
                        k == 0 ? static_cast<std::int32_t>(rng() % width) : move(px[k - 1], width);
                    py[k] = k == 0 ? static_cast<std::int32_t>(rng() % height)
                                   : move(py[k - 1], height);
                    index[k] = static_cast<std::uint32_t>(py[k] * width + px[k]);
                    expected[index[k]] = id;
                    if (k > 0 &&
                        (std::abs(px[k] - px[k - 1]) > 1 || std::abs(py[k] - py[k - 1]) > 1))
                        longer.push_back(static_cast<std::uint32_t>(k));
                }
                std::vector<std::uint8_t> owner(width * height);
                std::vector<std::uint32_t> jumps(count);
                const std::size_t listed = paintRun(index.data(), px.data(), py.data(), count,
                                                    owner.data(), id, jumps.data());
                ASSERT_EQ(owner, expected);
                jumps.resize(listed);
                ASSERT_EQ(jumps, longer);
            }
        }
    }
}

}  // namespace
