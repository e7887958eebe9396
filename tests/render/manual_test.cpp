// The manual's panel and texts, and that its columns fit the panel with the real font.
#include "render/manual.h"

#include <gtest/gtest.h>

#include "render_fixture.h"

using ManualTest = RenderTest;

TEST_F(ManualTest, PanelAndEveryTextInPlace) {
    drawManual();
    ASSERT_FALSE(ops.empty());
    EXPECT_EQ(ops[0].kind, DrawOpKind::FillRectangle);
    EXPECT_EQ(ops[0].args, (std::array<int, 4>{50, 30, 750, 570}));
    EXPECT_EQ(ops[0].fillColor, 0x1E0A0Au);
    EXPECT_EQ(ops[0].lineColor, 0xFFC8C8u);

    constexpr COLORREF title = 0xC8FFFF, header = 0xC8FFC8, row = 0xFFC8C8, tip = 0x96C8FF;
    struct Text {
        int x, y;
        COLORREF color;
        const char* text;
    };
    const Text texts[] = {
        {300, 40, title, "=== 使用手册 ==="},
        {70, 80, header, "【基本操作】"},
        {80, 108, row, "W A S D    -  移动视角"},
        {80, 132, row, "M            -  视角回到太阳"},
        {80, 156, row, "上/下方向键  -  调整时间流速"},
        {80, 180, row, "左/右方向键  -  调整地图缩放"},
        {80, 204, row, "Shift+右     -  时间流速设为 10000x"},
        {80, 228, row, "Shift+左     -  时间流速设为 1x"},
        {80, 252, row, "空格键       -  清除所有轨迹"},
        {80, 276, row, "F            -  发射小行星"},
        {80, 300, row, "Enter        -  重开模拟"},
        {80, 324, row, "ESC          -  暂停/继续"},
        {80, 348, row, "E            -  打开/关闭控制菜单"},
        {80, 372, row, "Q            -  打开/关闭本手册"},
        {70, 402, header, "【菜单模式 (按E打开)】"},
        {80, 430, row, "B            -  开启/关闭黑洞放置"},
        {80, 454, row, "N            -  清除所有黑洞"},
        {80, 478, row, "S            -  增大太阳半径"},
        {80, 502, row, "X            -  减小太阳半径"},
        {80, 526, row, "点击行星     -  选择行星(黄色高亮)"},
        // The section goes on in a second column, by the same running-row steps.
        {420, 430, row, "菜单中点击+-  -  调整速度/质量"},
        {420, 454, row, "R            -  重置所有轨道"},
        {410, 484, tip, "提示: 菜单打开时自动暂停"},
        {410, 508, tip, "      黑洞最多100个, 吞噬行星会增大"},
        {70, 540, row, "按 Q 或 ESC 关闭手册"},
    };
    const std::vector<DrawOp> drawn = opsOf(DrawOpKind::OutTextXY);
    ASSERT_EQ(drawn.size(), std::size(texts));
    for (std::size_t k = 0; k < drawn.size(); k++) {
        EXPECT_EQ(drawn[k].text, texts[k].text);
        EXPECT_EQ(xy(drawn[k]), (std::array<int, 2>{texts[k].x, texts[k].y})) << texts[k].text;
        EXPECT_EQ(drawn[k].textColor, texts[k].color) << texts[k].text;
        EXPECT_EQ(drawn[k].textHeight, k == 0 ? 22 : 14) << texts[k].text;
        EXPECT_EQ(drawn[k].textFace, "宋体") << texts[k].text;
    }
}

// Measured with the real font: every text box lies inside the panel's border and no two
// overlap, so no text is cut off or covered by another's opaque box.
TEST_F(ManualTest, TextBoxesStayInsideThePanelAndClearOfEachOther) {
    drawManual();
    recordDrawOps(nullptr);
    std::vector<TextBox> boxes;
    for (const DrawOp& op : opsOf(DrawOpKind::OutTextXY)) boxes.push_back(textBox(op));
    expectInsideAndApart(boxes, {50, 30, 750, 570});
}
