// The opening every panel shares.
#include "render/panel.h"

// Paints the box first, since its fill would cover the title.
void openPanel(int left, int top, int right, int bottom, const PanelStyle& style, int titleX,
               int titleY, const char* title) {
    setfillcolor(style.fill);
    setlinecolor(style.border);
    fillrectangle(left, top, right, bottom);

    // Stays in force afterwards: the key list in drawMenu sets no text colour of its own.
    settextcolor(style.title);
    settextstyle(style.titleHeight, 0, PROGRAM_FACE);
    outtextxy(titleX, titleY, title);

    settextstyle(14, 0, PROGRAM_FACE);
}
