// Test support for the vector code that maps trail points to pixels (the trail pass's kernels
// and the benchmarks' floors): the scene's view set from a ViewMapping, and world coordinates on
// the edges of the conversion to pixels.
#pragma once

#include <limits>
#include <vector>

#include "render/view_kernels.h"
#include "world/world.h"

// Makes `v` the scene's view, for the scalar mapping the kernels are compared with.
inline void useView(const ViewMapping& v) {
    mapScale = v.mapScale;
    viewOffsetX = v.offsetX;
    viewOffsetY = v.offsetY;
}

// World coordinates that land, at zoom 1 without pan, on the edges of the conversion: NaN,
// infinities, signed zeros, fractions on both sides of zero, the ends of the 32-bit range and
// just beyond them, the largest and the smallest doubles.
inline std::vector<double> conversionEdgeValues() {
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
