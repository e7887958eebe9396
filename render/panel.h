// The opening of a panel drawn over the scene (the control menu, the manual): its filled box,
// its title, and the text height of its rows.
#pragma once

#include "platform/graphics.h"

struct PanelStyle {
    COLORREF fill;
    COLORREF border;
    COLORREF title;
    int titleHeight;
};

// Fills the box (left, top) ... (right, bottom) with a border, writes the title at (titleX,
// titleY) and leaves the text style at the rows' height of 14, the text colour at the title's.
void openPanel(int left, int top, int right, int bottom, const PanelStyle& style, int titleX,
               int titleY, const char* title);
