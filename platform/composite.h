// Compositing a picture over the canvas through a mask of bytes, in vector code dispatched at
// run time (Highway). The trail layer paints its pixels over what a frame drew before them.
#pragma once

#include <cstdint>

#include "platform/raster.h"

// Copies every pixel of `picture` whose byte in `mask` is not 0 onto the canvas, within the
// inclusive box (left, top) .. (right, bottom) clipped to the canvas; every other pixel keeps
// its colour. `picture` and `mask` are laid out like the canvas, one entry per pixel.
void compositeMasked(const Canvas& canvas, const std::uint32_t* picture, const std::uint8_t* mask,
                     int left, int top, int right, int bottom);
