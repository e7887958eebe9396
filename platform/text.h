// Text for the surface: the system's text engine (fontconfig and FreeType on Linux, GDI on
// Windows) behind a bounded cache of rendered strings.
#pragma once

#include <cstdint>
#include <string>

#include "platform/color.h"

// A rendered string: its box, 0x00RRGGBB pixels over an opaque black background.
struct RenderedText {
    std::uint32_t* pixels;  // width * height, row-major; null when the box is empty
    int width;
    int height;
    int inkOutsideCell;  // lit pixels of the glyphs that fall above or below the cell, left out
};

// Makes sure a font stands in for `face`: the face itself, else (on Linux) AR PL UMing, else
// any font with Chinese glyphs; without one the process ends with a message and status 1.
void requireTextFace(const std::string& face);

// The box of `text` (UTF-8) in `face` at cell height `height`, which is the face's em: one
// cell high, as wide as the glyphs advance. Valid until the next call.
RenderedText renderText(const std::string& face, int height, COLORREF color, const char* text);
