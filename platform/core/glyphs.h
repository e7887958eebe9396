// What the system's text engine gives the shared text cache (private to the platform layer):
// freetype/glyphs.cpp (Linux and the browser) or windows/glyphs.cpp (GDI).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Only standard headers here: windows/glyphs.cpp includes windows.h beside this one.

// A string rendered in its cell: 0x00RRGGBB pixels over opaque black, one cell high, as wide
// as the glyphs advance.
struct GlyphBox {
    std::vector<std::uint32_t> pixels;  // width * height, row-major
    int width = 0;
    int height = 0;
    int inkOutsideCell = 0;  // lit pixels of the glyphs above or below the cell, left out
};

// Makes sure a font stands in for `face`, or ends the process with a message and status 1
// (declared for the program in platform/text.h).
void requireTextFace(const std::string& face);

// Renders UTF-8 `text` in `face` with an em of `height` pixels, the cell height, in `color`
// (0x00BBGGRR). The face is resolved as requireTextFace does.
GlyphBox rasterizeText(const std::string& face, int height, std::uint32_t color, const char* text);

// The cell of a rendered line: `height` rows of the line's `rows`, from row `cellTop` down (it
// may lie above the line's top or run past its bottom, where the cell stays black). The line
// holds 0x00RRGGBB words, any high byte ignored, `pitch` words from one row to the next. Lit
// pixels in the rows outside the cell are counted in inkOutsideCell.
GlyphBox cropToCell(const std::uint32_t* line, int width, int rows, std::ptrdiff_t pitch,
                    int cellTop, int height);
