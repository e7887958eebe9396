// Masked compositing against a plain loop over the box, on every instruction set compiled in
// and offered by this CPU.
#include "platform/composite.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <random>
#include <vector>

#include "testing/simd_targets.h"

namespace {

// For each instruction set and canvas size, one random mask, picture and starting canvas serve all
// the boxes. Each box gets two fresh copies of the start: a scalar loop changes one,
// compositeMasked the other. The whole canvases are then compared, so a stray write outside the
// box fails just as a missed pixel inside it does.
TEST(CompositeTest, CopiesExactlyTheMaskedPixelsOfTheBoxOnEveryInstructionSet) {
    struct Box {
        int left, top, right, bottom;
    };
    struct Case {
        int width, height;
        std::vector<Box> boxes;
    };
    // Box edges are inclusive: {5, 5, 5, 5} is one pixel, while {400, 10, 399, 20} is empty
    // because right lies below left. Boxes may also reach past the canvas or miss it altogether,
    // as the last one does.
    const Case cases[] = {
        {800,
         600,
         {{0, 0, 799, 599},
          {37, 5, 390, 300},
          {-50, -9, 2000, 700},
          {5, 5, 5, 5},
          {400, 10, 399, 20},
          {790, 590, 810, 620},
          {-20, 10, -1, 20}}},
        {53, 7, {{0, 0, 52, 6}, {1, 1, 50, 5}, {17, 0, 31, 6}}},  // rows of odd length
    };
    // Seeded once, outside the loop over targets: the sequence repeats from run to run, but each
    // target draws different data.
    std::mt19937 rng(2024);
    forEachSimdTarget([&](const char* target) {
        for (const Case& c : cases) {
            const std::size_t size = static_cast<std::size_t>(c.width) * c.height;
            // Runs of free, covered and mixed pixels, as a trail layer has them.
            std::vector<std::uint8_t> mask(size);
            // No step here, since the inner loop moves k to the end of the run.
            for (std::size_t k = 0; k < size;) {
                const std::size_t run = std::min<std::size_t>(size - k, 1 + rng() % 40);
                const unsigned kind = rng() % 3;
                // Any nonzero mask byte counts as covered, so the values range over 1 to 255 and
                // not just one marker.
                for (std::size_t e = k + run; k < e; k++)
                    mask[k] = kind == 0 ? 0 : kind == 1 ? 1 + rng() % 255 : (rng() % 2) * 7;
            }
            std::vector<std::uint32_t> picture(size), start(size);
            for (std::size_t k = 0; k < size; k++) {
                picture[k] = rng() & 0xFFFFFF;
                start[k] = rng() & 0xFFFFFF;
            }
            for (const Box& b : c.boxes) {
                std::vector<std::uint32_t> expected = start;
                // The reference clips the box itself: {790, 590, 810, 620} on 800 x 600 leaves x
                // 790 to 799 and y 590 to 599, 100 pixels.
                for (int y = std::max(b.top, 0); y <= std::min(b.bottom, c.height - 1); y++) {
                    for (int x = std::max(b.left, 0); x <= std::min(b.right, c.width - 1); x++) {
                        const std::size_t k = static_cast<std::size_t>(y) * c.width + x;
                        if (mask[k] != 0)
                            expected[k] = picture[k];
                    }
                }
                std::vector<std::uint32_t> pixels = start;
                compositeMasked(Canvas{pixels.data(), c.width, c.height}, picture.data(),
                                mask.data(), b.left, b.top, b.right, b.bottom);
                const auto diff = std::mismatch(pixels.begin(), pixels.end(), expected.begin());
                ASSERT_TRUE(diff.first == pixels.end())
                    << target << ", " << c.width << " x " << c.height << ", box " << b.left << " "
                    << b.top << " " << b.right << " " << b.bottom << ": pixel "
                    << diff.first - pixels.begin();
            }
        }
    });
}

}  // namespace
