// The view mapping for runs of many points at once (the trail layer maps millions per frame),
// in vector code dispatched at run time like the physics kernels. Every pixel equals the one
// worldToScreen followed by toPixel gives, bit for bit.
#pragma once

#include <cstddef>
#include <cstdint>

// The view a run is mapped with: mapScale, viewOffsetX and viewOffsetY.
struct ViewMapping {
    double mapScale;
    double offsetX;
    double offsetY;
};

// Maps the points (x[k * step], y[k * step]) for k in [0, count) and writes their pixels to
// px[k] and py[k]. step is 1 or 2; only the points named are read.
void mapToPixels(const double* x, const double* y, std::size_t count, std::size_t step,
                 const ViewMapping& view, std::int32_t* px, std::int32_t* py);

// Name of the instruction set mapToPixels dispatches to on this CPU.
const char* viewTargetName();
