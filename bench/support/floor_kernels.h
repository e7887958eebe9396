// The floors' work on one run of trail points, in vector code dispatched at run time like the
// view mapping it shares with the trail pass: the points mapped to their pixels or only read,
// and summed so that nothing of the work can be left out and a test can check it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "render/view_kernels.h"

// Sums over the points (x[k * step], y[k * step]), k in [0, count), each sum in 64 bits.
struct PointSums {
    std::uint64_t x;
    std::uint64_t y;
};

// The sums of the pixels mapToPixels writes for the same points, each pixel coordinate taken as
// a 32-bit unsigned value: the work of mapping a run without keeping its pixels.
PointSums sumPixels(const double* x, const double* y, std::size_t count, std::size_t step,
                    const ViewMapping& view);

// The sums of the points' bits (a double's 64 bits as an unsigned value): the work of reading
// the run and nothing more.
PointSums sumPointBits(const double* x, const double* y, std::size_t count, std::size_t step);
