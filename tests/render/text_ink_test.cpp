// Every text the frames draw, rendered with the real font: the box is one cell high, and no
// glyph of any of them has a visible part left outside it.

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "platform/text.h"
#include "render/scene.h"
#include "render_fixture.h"

namespace {

using TextInkTest = RenderTest;

TEST_F(TextInkTest, NoTextOfAnyFrameLosesInkOutsideItsCell) {
    for (int i = 0; i < MAX_BODIES; i++) {
        planets.push_back(makeBody(100 + 10 * i, 200, 3, 4, 1.5, 123.4));
        planets.back().destroyed = i % 7 == 6;
    }
    G = 98765432;
    timeScale = 1234.56;
    paused = true;
    placingBlackHole = true;
    blackHoles = {makeBlackHole(100, 100)};

    // The status lines with the banner, the menu with and without a selection, the manual.
    struct Frame {
        bool menu, manual;
        int selected;
    };
    const Frame frames[] = {
        {false, false, -1}, {true, false, 4}, {true, false, -1}, {false, true, -1}};
    std::set<std::string> checked;
    for (const Frame& f : frames) {
        menuOpen = f.menu;
        manualOpen = f.manual;
        selectedPlanet = f.selected;
        ops.clear();
        drawScene();
        for (const DrawOp& op : opsOf(DrawOpKind::OutTextXY)) {
            const RenderedText box =
                renderText(op.textFace, op.textHeight, op.textColor, op.text.c_str());
            EXPECT_EQ(box.height, op.textHeight) << op.text;
            EXPECT_EQ(box.inkOutsideCell, 0) << op.text << " at height " << op.textHeight;
            checked.insert(op.text);
        }
    }
    // Status lines, banner and caption; the menu's title, keys, both selection lines and the
    // seven rows below them; the manual's 25 texts.
    EXPECT_EQ(checked.size(), 6u + (1 + 9 + 2 + 7) + 25);
}

}  // namespace
