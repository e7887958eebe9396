// The help manual: a panel with every key and mouse action in two columns.
#include "render/manual.h"

#include "platform/graphics.h"
#include "render/panel.h"

// The manual's panel: left edge, top edge, width and height in client pixels.
static constexpr int PANEL_X = 50;
static constexpr int PANEL_Y = 30;
static constexpr int PANEL_W = 700;
static constexpr int PANEL_H = 540;

static constexpr COLORREF PANEL_FILL = 0x1E0A0A;   // (10, 10, 30)
static constexpr COLORREF ROW_TEXT = 0xFFC8C8;     // (200, 200, 255), also border and closing hint
static constexpr COLORREF TITLE_TEXT = 0xC8FFFF;   // (255, 255, 200)
static constexpr COLORREF HEADER_TEXT = 0xC8FFC8;  // (200, 255, 200)
static constexpr COLORREF TIP_TEXT = 0x96C8FF;     // (255, 200, 150)

// The list runs down a column: a header is followed by a step of 28, a key row by 24, the last
// row of a section by 30, and the first tip by 24.
struct Column {
    int x;  // where the key rows stand; headers and tips stand 10 pixels left of them
    int y;
};

static void header(Column& c, const char* text) {
    settextcolor(HEADER_TEXT);
    outtextxy(c.x - 10, c.y, text);
    c.y += 28;
}

static void row(Column& c, const char* text, bool lastOfSection = false) {
    settextcolor(ROW_TEXT);
    outtextxy(c.x, c.y, text);
    c.y += lastOfSection ? 30 : 24;
}

static void tip(Column& c, const char* text) {
    settextcolor(TIP_TEXT);
    outtextxy(c.x - 10, c.y, text);
    c.y += 24;
}

void drawManual() {
    openPanel(PANEL_X, PANEL_Y, PANEL_X + PANEL_W, PANEL_Y + PANEL_H,
              {PANEL_FILL, ROW_TEXT, TITLE_TEXT, 22}, 300, 40, "=== 使用手册 ===");

    Column left{PANEL_X + 30, PANEL_Y + 50};
    header(left, "【基本操作】");
    row(left, "W A S D    -  移动视角");
    row(left, "M            -  视角回到太阳");
    row(left, "上/下方向键  -  调整时间流速");
    row(left, "左/右方向键  -  调整地图缩放");
    row(left, "Shift+右     -  时间流速设为 10000x");
    row(left, "Shift+左     -  时间流速设为 1x");
    row(left, "空格键       -  清除所有轨迹");
    row(left, "F            -  发射小行星");
    row(left, "Enter        -  重开模拟");
    row(left, "ESC          -  暂停/继续");
    row(left, "E            -  打开/关闭控制菜单");
    row(left, "Q            -  打开/关闭本手册", true);

    header(left, "【菜单模式 (按E打开)】");
    // The section is too long for the panel's height, so its last two rows and the tips
    // continue in a second column to the right of it, from the section's first row down.
    Column right{420, left.y};
    row(left, "B            -  开启/关闭黑洞放置");
    row(left, "N            -  清除所有黑洞");
    row(left, "S            -  增大太阳半径");
    row(left, "X            -  减小太阳半径");
    row(left, "点击行星     -  选择行星(黄色高亮)");
    row(right, "菜单中点击+-  -  调整速度/质量");
    row(right, "R            -  重置所有轨道", true);
    tip(right, "提示: 菜单打开时自动暂停");
    tip(right, "      黑洞最多100个, 吞噬行星会增大");

    // A fixed place near the panel's lower edge, whatever the list's length.
    settextcolor(ROW_TEXT);
    outtextxy(PANEL_X + 20, PANEL_Y + PANEL_H - 30, "按 Q 或 ESC 关闭手册");
}
