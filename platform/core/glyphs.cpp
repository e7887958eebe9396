// The step every text engine ends with: a rendered line cut to its cell.
#include "platform/core/glyphs.h"

#include <algorithm>

// Cuts a rendered line to its cell in one pass over the line's rows: a row inside the cell is
// copied into a box that starts black, while a row outside it only has its lit pixels counted.
GlyphBox cropToCell(const std::uint32_t* line, int width, int rows, std::ptrdiff_t pitch,
                    int cellTop, int height) {
    GlyphBox out;
    out.width = std::max(width, 0);
    out.height = std::max(height, 0);
    out.pixels.assign(static_cast<std::size_t>(out.width) * out.height, 0);
    for (int y = 0; y < rows; ++y) {
        const std::uint32_t* src = line + y * pitch;
        // With cellTop -2, line row 0 lands in cell row 2, and cell rows 0 and 1 stay black.
        const int row = y - cellTop;
        if (row >= 0 && row < out.height) {
            std::transform(src, src + out.width,
                           out.pixels.begin() + static_cast<std::ptrdiff_t>(row) * out.width,
                           [](std::uint32_t p) { return p & 0xFFFFFFu; });
        } else {
            out.inkOutsideCell += static_cast<int>(std::count_if(
                src, src + out.width, [](std::uint32_t p) { return (p & 0xFFFFFFu) != 0; }));
        }
    }
    return out;
}
