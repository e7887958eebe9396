// Fixture for the presentation tests: a clean world, a headless surface with the initial
// drawing state, and the recorders for drawing operations, sleeps and scripted input.
#pragma once

#include <array>
#include <string>
#include <vector>

#include "platform/testing.h"
#include "render/trails.h"
#include "testing/headless.h"
#include "testing/world_fixture.h"

class RenderTest : public WorldTest {
   protected:
    void SetUp() override {
        WorldTest::SetUp();
        ops.clear();
        sleeps.clear();
        input = ScriptedInput{};
        openHeadlessProgram(input, sleeps);
        resetDrawState();
        recordDrawOps(&ops);
        // Operation-level checks need every trail segment handed to `line`.
        useTrailLayer(false);
    }

    void TearDown() override {
        recordDrawOps(nullptr);
        recordSleeps(nullptr);
        useScriptedInput(nullptr);
        useTrailLayer(true);
        WorldTest::TearDown();
    }

    std::vector<DrawOp> opsOf(DrawOpKind kind) const {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops) {
            if (op.kind == kind)
                out.push_back(op);
        }
        return out;
    }

    // Every text operation whose text is exactly `text`, in drawing order.
    std::vector<DrawOp> textOps(const std::string& text) const {
        std::vector<DrawOp> out;
        for (const DrawOp& op : ops) {
            if (op.kind == DrawOpKind::OutTextXY && op.text == text)
                out.push_back(op);
        }
        return out;
    }

    // In a recorded frame: the bodies' and black holes' operations, which stand between the
    // Sun (the first three primitives after clearing) and the minimap's box, minus trail lines.
    std::vector<DrawOp> bodyAndBlackHoleOps() const {
        std::vector<DrawOp> out;
        for (std::size_t i = 4; i < ops.size(); i++) {
            const DrawOp& op = ops[i];
            if (isMinimapBox(op))
                break;
            if (op.kind != DrawOpKind::Line)
                out.push_back(op);
        }
        return out;
    }

    // In a recorded frame: from the minimap's box to its caption, both included.
    std::vector<DrawOp> minimapOps() const {
        std::vector<DrawOp> out;
        bool inside = false;
        for (const DrawOp& op : ops) {
            if (isMinimapBox(op))
                inside = true;
            if (inside)
                out.push_back(op);
            if (inside && op.kind == DrawOpKind::OutTextXY)
                break;
        }
        return out;
    }

    static bool isMinimapBox(const DrawOp& op) {
        return op.kind == DrawOpKind::FillRectangle &&
               op.args == std::array<int, 4>{690, 10, 790, 110};
    }

    std::vector<DrawOp> ops;
    std::vector<int> sleeps;
    ScriptedInput input;
};

// The box a recorded text covers, measured with the real font in the face and height it was
// drawn with; inclusive.
struct TextBox {
    int left, top, right, bottom;
    std::string text;
};
inline TextBox textBox(const DrawOp& op) {
    settextstyle(op.textHeight, 0, op.textFace.c_str());
    const int w = textwidth(op.text.c_str());
    const int h = textheight(op.text.c_str());
    return {op.args[0], op.args[1], op.args[0] + w - 1, op.args[1] + h - 1, op.text};
}

// Every box lies strictly inside `frame` (so a panel's border stays visible) and no two
// overlap, so no text is cut off or covered by another's opaque box.
inline void expectInsideAndApart(const std::vector<TextBox>& boxes, SurfaceBox frame) {
    for (const TextBox& b : boxes) {
        EXPECT_GT(b.right, b.left) << b.text;
        EXPECT_GT(b.left, frame.left) << b.text;
        EXPECT_GT(b.top, frame.top) << b.text;
        EXPECT_LT(b.right, frame.right) << b.text;
        EXPECT_LT(b.bottom, frame.bottom) << b.text;
    }
    for (std::size_t i = 0; i < boxes.size(); i++) {
        for (std::size_t j = i + 1; j < boxes.size(); j++) {
            const TextBox& a = boxes[i];
            const TextBox& b = boxes[j];
            const bool apart =
                a.right < b.left || b.right < a.left || a.bottom < b.top || b.bottom < a.top;
            EXPECT_TRUE(apart) << "\"" << a.text << "\" overlaps \"" << b.text << "\"";
        }
    }
}

// Centre and radius of a circle operation; position of a text.
inline std::array<int, 3> xyr(const DrawOp& op) {
    return {op.args[0], op.args[1], op.args[2]};
}
inline std::array<int, 2> xy(const DrawOp& op) {
    return {op.args[0], op.args[1]};
}
