// One frame of the scene: Sun and halos, trails, bodies with their rings and the selection,
// black holes, then the minimap, the status lines and the open panel.
#include "render/scene.h"

#include <cstdio>

#include "platform/graphics.h"
#include "render/manual.h"
#include "render/menu.h"
#include "render/minimap.h"
#include "render/trails.h"
#include "render/view.h"
#include "world/world.h"

static constexpr COLORREF SUN_RIM = 0x32C8FF;         // (255, 200, 50)
static constexpr COLORREF SUN_INNER_HALO = 0x64DCFF;  // (255, 220, 100)
static constexpr COLORREF WHITE = 0xFFFFFF;
static constexpr COLORREF SELECTED_OUTLINE = 0x00FFFF;  // yellow (255, 255, 0)
static constexpr COLORREF BLACK_HOLE_CORE = 0x000000;
static constexpr COLORREF BLACK_HOLE_RIM = 0x000064;    // (100, 0, 0)
static constexpr COLORREF BLACK_HOLE_RING1 = 0x0000C8;  // (200, 0, 0)
static constexpr COLORREF BLACK_HOLE_RING2 = 0x000096;  // (150, 0, 0)
static constexpr COLORREF BANNER = 0x64C8FF;            // (255, 200, 100)

// No line style is set here: the Sun uses whatever the previous frame left in force.
static void drawSun() {
    const ScreenPoint s = worldToScreen(sun.x, sun.y);
    setfillcolor(sun.color);
    setlinecolor(SUN_RIM);
    fillcircle(s.x, s.y, sun.radius / mapScale);
    setlinecolor(SUN_INNER_HALO);
    circle(s.x, s.y, (sun.radius + 8 * scale) / mapScale);
    setlinecolor(SUN_RIM);
    circle(s.x, s.y, (sun.radius + 16 * scale) / mapScale);
}

static void drawBodies() {
    const int count = static_cast<int>(planets.size());
    for (int i = 0; i < count; i++) {
        const Planet& p = planets[i];
        if (p.destroyed)
            continue;
        setfillcolor(p.color);
        if (i == selectedPlanet && menuOpen) {
            setlinecolor(SELECTED_OUTLINE);
            setlinestyle(PS_SOLID, 2);
        } else {
            setlinecolor(WHITE);
            setlinestyle(PS_SOLID, 1);
        }
        const ScreenPoint s = worldToScreen(p.x, p.y);
        fillcircle(s.x, s.y, p.radius / mapScale);
        // The ring keeps the thickness chosen for the outline above.
        setcolor(p.color);
        circle(s.x, s.y, (p.radius + 2 * scale) / mapScale);
    }
}

// Only active black holes; the record's own colour is never used. The rings are scaled from
// the unrounded screen radius, so they are not multiples of the truncated core radius.
static void drawBlackHoles() {
    for (const BlackHole& bh : blackHoles) {
        if (!bh.active)
            continue;
        const ScreenPoint s = worldToScreen(bh.x, bh.y);
        const double br = bh.radius / mapScale;
        setfillcolor(BLACK_HOLE_CORE);
        setlinecolor(BLACK_HOLE_RIM);
        fillcircle(s.x, s.y, br);
        setcolor(BLACK_HOLE_RING1);
        circle(s.x, s.y, br * 1.5);
        setcolor(BLACK_HOLE_RING2);
        circle(s.x, s.y, br * 2);
    }
}

static void drawStatusLines() {
    int destroyedCount = 0;
    for (const Planet& p : planets) {
        if (p.destroyed)
            destroyedCount++;
    }
    char info1[100];
    char info2[100];
    char info3[100];
    char info4[100];
    std::snprintf(info1, sizeof info1, "G = %.0f  时间流速: %.2fx  行星: %d", G, timeScale,
                  static_cast<int>(planets.size()));
    std::snprintf(info2, sizeof info2, "WASD移动 M回太阳 F小行星 Enter重开");
    std::snprintf(info3, sizeof info3, "ESC暂停  Shift+右10000x Shift+左1x  E菜单 Q手册");
    std::snprintf(info4, sizeof info4, "毁灭: %d", destroyedCount);
    settextcolor(WHITE);
    settextstyle(14, 0, PROGRAM_FACE);
    outtextxy(10, 10, info1);
    outtextxy(10, 30, info2);
    outtextxy(10, 50, info3);
    outtextxy(10, 70, info4);
}

// The manual wins over the menu; the menu always carries the banner, since physics stands
// still while it is open whatever `paused` holds.
static void drawOverlays() {
    if (paused && !menuOpen && !manualOpen) {
        settextcolor(BANNER);
        outtextxy(10, 90, "=== 暂停 ===");
    }
    if (manualOpen) {
        drawManual();
    } else if (menuOpen) {
        drawMenu();
        settextcolor(BANNER);
        settextstyle(14, 0, PROGRAM_FACE);
        outtextxy(10, 110, "=== 暂停 ===");
    }
}

void drawScene() {
    clearForFrame();
    drawSun();
    drawTrails();
    drawBodies();
    drawBlackHoles();
    drawMinimap();
    drawStatusLines();
    drawOverlays();
}
