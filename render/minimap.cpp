// The minimap: living bodies, the Sun and the active black holes at a fixed scale about the
// Sun, in a 100 x 100 box at the top-right corner.
#include "render/minimap.h"

#include "platform/graphics.h"
#include "world/world.h"

// The minimap's box: left edge, top edge, width and height in client pixels.
static constexpr int BOX_X = 690;
static constexpr int BOX_Y = 10;
static constexpr int BOX_W = 100;
static constexpr int BOX_H = 100;
static constexpr double SX = BOX_X + BOX_W / 2;  // 740, the Sun's dot
static constexpr double SY = BOX_Y + BOX_H / 2;  // 60

static constexpr COLORREF BOX_FILL = 0x000000;
static constexpr COLORREF BOX_BORDER = 0x3C3C3C;       // (60, 60, 60)
static constexpr COLORREF SUN_DOT = 0x32C8FF;          // (255, 200, 50)
static constexpr COLORREF BLACK_HOLE_DOT = 0x000050;   // (80, 0, 0)
static constexpr COLORREF BLACK_HOLE_RING = 0x000078;  // (120, 0, 0)
static constexpr COLORREF CAPTION = 0x505050;          // (80, 80, 80)

// Sets no line style: the box, dots and rings use the thickness left in force by the scene.
// Dots are not clipped to the box; far bodies land over the scene or off the surface.
void drawMinimap() {
    // World distance shown as 40 pixels; independent of the view's zoom and pan.
    const double mapSize = 500 * scale;
    const double sunX = sun.x;
    const double sunY = sun.y;

    setfillcolor(BOX_FILL);
    setlinecolor(BOX_BORDER);
    fillrectangle(BOX_X, BOX_Y, BOX_X + BOX_W, BOX_Y + BOX_H);

    // The dots keep the box's border colour as their outline.
    for (const Planet& p : planets) {
        if (p.destroyed)
            continue;
        const double dx = (p.x - sunX) / mapSize * 40;
        const double dy = (p.y - sunY) / mapSize * 40;
        setfillcolor(p.color);
        fillcircle(SX + dx, SY + dy, 1);
    }

    setfillcolor(SUN_DOT);
    fillcircle(SX, SY, 3);

    // Each dot is outlined in the line colour left by the one before: the first in the box's
    // border colour, later ones in the ring colour.
    for (const BlackHole& bh : blackHoles) {
        if (!bh.active)
            continue;
        const double dx = (bh.x - sunX) / mapSize * 40;
        const double dy = (bh.y - sunY) / mapSize * 40;
        const double cx = SX + dx;
        const double cy = SY + dy;
        setfillcolor(BLACK_HOLE_DOT);
        fillcircle(cx, cy, 2);
        setlinecolor(BLACK_HOLE_RING);
        circle(cx, cy, 3);
    }

    settextcolor(CAPTION);
    settextstyle(9, 0, PROGRAM_FACE);
    outtextxy(695, 98, "小地图");
}
