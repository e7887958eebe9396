// The view mapping for runs of many points at once (the trail layer maps millions per frame),
// in vector code dispatched at run time like the physics kernels. Every pixel equals the one
// worldToScreen followed by toPixel gives, bit for bit. Beside it, the other per-point steps of
// a trail rebuild: where pixels lie in the layer, which segments need a line walk, the painting
// of a run that lies on it.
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

// For a layer of width × height pixels: where the pixels (px[k], py[k]), k in [0, count), lie
// in it, and which steps from one to the next need a line walk. index[k] is py[k] × width +
// px[k] for a pixel on the layer and width × height (one beyond it) for any other. Every k in
// [1, count) whose pixel lies more than one column or row from pixel k - 1 is listed in `jumps`,
// in increasing order, unless both lie beyond the same edge of the layer, where no pixel of the
// line between them can fall on it; so the line of any step not listed is its two ends. Returns
// the length of the list. width × height + 2 must fit in an int32_t.
std::size_t layerIndices(const std::int32_t* px, const std::int32_t* py, std::size_t count,
                         std::int32_t width, std::int32_t height, std::uint32_t* index,
                         std::uint32_t* jumps);

// mapToPixels for a run that usually lies wholly on a layer of width × height pixels: when every
// pixel does, also writes each one's place py[k] × width + px[k] to index[k] and returns true;
// else returns false, with px and py written and index holding nothing of use.
bool mapToLayer(const double* x, const double* y, std::size_t count, std::size_t step,
                const ViewMapping& view, std::int32_t width, std::int32_t height, std::int32_t* px,
                std::int32_t* py, std::uint32_t* index);

// Paints a run that mapToLayer found wholly on the layer: sets owner[index[k]] to id for every k
// in [0, count) and lists in `jumps`, in increasing order, every k in [1, count) whose pixel lies
// more than one column or row from pixel k - 1 (the steps whose line is more than its two ends).
// Returns the length of the list.
std::size_t paintRun(const std::uint32_t* index, const std::int32_t* px, const std::int32_t* py,
                     std::size_t count, std::uint8_t* owner, std::uint8_t id, std::uint32_t* jumps);
