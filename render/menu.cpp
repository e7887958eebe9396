// The control menu panel: the key list, the selected body with its [+]/[-] buttons (applied
// while the panel draws), the Sun's radius, the black-hole count and the placing hint.
#include "render/menu.h"

#include <cmath>
#include <cstdio>

#include "platform/graphics.h"
#include "platform/input.h"
#include "render/panel.h"
#include "world/world.h"

static constexpr int MENU_Y = 30;
static constexpr int MENU_W = 360;
static constexpr int MENU_H = 540;

static constexpr COLORREF PANEL_FILL = 0x1E1414;  // (20, 20, 30)
static constexpr COLORREF PANEL_TEXT = 0xFFC8C8;  // (200, 200, 255), also the border
static constexpr COLORREF VALUE_TEXT = 0x64FFFF;  // (255, 255, 100)
static constexpr COLORREF HINT_TEXT = 0x00C8FF;   // (255, 200, 0)

static bool holds(const Button& b, POINT p) {
    return p.x >= b.left && p.x <= b.right && p.y >= b.top && p.y <= b.bottom;
}

// Each button is tested on its own with the same cursor point; one that acts pauses 200 ms.
static void applyButtons(Planet& p) {
    if (!isKeyDown(VK_LBUTTON))
        return;
    const POINT cursor = getCursorClientPos();
    if (holds(SPEED_UP_BUTTON, cursor)) {
        p.vx *= 1.05;
        p.vy *= 1.05;
        Sleep(200);
    }
    if (holds(SPEED_DOWN_BUTTON, cursor)) {
        p.vx *= 0.95;
        p.vy *= 0.95;
        Sleep(200);
    }
    if (holds(MASS_UP_BUTTON, cursor)) {
        p.mass *= 1.1;
        p.radius *= 1.05;
        Sleep(200);
    }
    if (holds(MASS_DOWN_BUTTON, cursor)) {
        p.mass *= 0.9;
        p.radius *= 0.95;
        // Only the mass has a floor; the radius keeps shrinking.
        if (p.mass < 1)
            p.mass = 1;
        Sleep(200);
    }
}

static void drawKeyList() {
    static const char* const KEY_LINES[] = {
        "[F] 发射小行星",
        "[B] 放置黑洞 (点击放置, 最多100个)",
        "[N] 清除所有黑洞",
        "[S] 增大太阳  [X] 减小太阳",
        "[点击行星] 选择行星 (黄色高亮)",
        "[R] 重置轨道",
        "[空格] 清除轨迹",
        "[Enter] 重开模拟",
        "[E] 关闭菜单",
    };
    int keyY = 85;
    for (const char* text : KEY_LINES) {
        outtextxy(440, keyY, text);
        keyY += 28;
    }
}

// A button's label stands 5 pixels right of and 2 above the box that a click must hit.
static void drawButtonLabel(const Button& b, const char* label) {
    outtextxy(b.left + 5, b.top - 2, label);
}

// The selected body's number, speed and mass with their buttons, which act at once. Returns
// where the lines below it start.
static int drawSelectedBody(Planet& p) {
    char info[100];
    std::snprintf(info, sizeof info, "选中行星: %d", selectedPlanet + 1);
    outtextxy(440, 339, info);

    const double speed = std::sqrt(p.vx * p.vx + p.vy * p.vy);
    std::snprintf(info, sizeof info, "速度: %.2f", speed);
    outtextxy(440, 365, info);
    drawButtonLabel(SPEED_UP_BUTTON, "[+]");
    drawButtonLabel(SPEED_DOWN_BUTTON, "[-]");

    std::snprintf(info, sizeof info, "质量: %.1f", p.mass);
    outtextxy(440, 391, info);
    drawButtonLabel(MASS_UP_BUTTON, "[+]");
    drawButtonLabel(MASS_DOWN_BUTTON, "[-]");

    // After the texts, so a press shows its effect from the next frame on.
    applyButtons(p);
    return 427;
}

// The Sun's radius, the black-hole count and, while placing, the hint, from `y` down.
static void drawWorldLines(int y) {
    char info[100];
    std::snprintf(info, sizeof info, "太阳半径: %.1f", sun.radius);
    outtextxy(440, y, info);

    std::snprintf(info, sizeof info, "黑洞: %d / %d", countActiveBlackHoles(), MAX_BLACK_HOLES);
    outtextxy(440, y + 26, info);

    if (placingBlackHole) {
        settextcolor(HINT_TEXT);
        outtextxy(440, y + 61, "点击画面放置黑洞");
    }
}

void drawMenu() {
    openPanel(MENU_X, MENU_Y, MENU_X + MENU_W, MENU_Y + MENU_H,
              {PANEL_FILL, PANEL_TEXT, PANEL_TEXT, 18}, 520, 45, "=== 控制菜单 ===");
    drawKeyList();

    settextcolor(VALUE_TEXT);
    const bool valid = selectedPlanet >= 0 && selectedPlanet < static_cast<int>(planets.size()) &&
                       !planets[selectedPlanet].destroyed;
    int y = 375;
    if (valid) {
        y = drawSelectedBody(planets[selectedPlanet]);
    } else {
        outtextxy(440, 339, "未选中行星 (点击行星选择)");
    }
    drawWorldLines(y);
}
