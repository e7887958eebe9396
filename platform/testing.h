// Seams for tests, benchmarks and the screenshot tool: an off-screen surface, scripted input,
// a sleep recorder, a clock and a recorder of drawing operations. The shipped program uses none.
#pragma once

#include <array>
#include <chrono>
#include <set>
#include <string>
#include <vector>

#include "platform/graphics.h"
#include "platform/input.h"

// Call before initgraph: with `offscreen` the surface lives in memory only and initgraph opens
// no window, whichever backend is linked. (The headless backend never opens one.)
void setOffscreen(bool offscreen);

// Scripted input: while set, GetAsyncKeyState and getCursorClientPos read this record
// (virtual-key codes that are down, and the cursor) instead of the window.
struct ScriptedInput {
    std::set<int> keysDown;
    POINT cursor;
};
void useScriptedInput(ScriptedInput* input);  // nullptr returns to the real input

// While set, Sleep appends its argument here and returns at once.
void recordSleeps(std::vector<int>* sleeps);

// While set, the layer's clock (which paces presenting to the display's refresh) reads this
// instead of the system's, and a sleep taken by the recorder moves it on by its length.
void useTestClock(std::chrono::nanoseconds* clock);

// While the test clock is set, each present moves it on by `cost`, as a slow screen would.
void setTestPresentCost(std::chrono::nanoseconds cost);

enum class DrawOpKind { ClearDevice, Line, Circle, FillCircle, FillRectangle, OutTextXY };

// One primitive call with its truncated arguments and the drawing state it ran with.
struct DrawOp {
    DrawOpKind kind;
    std::array<int, 4> args{};  // line: x1 y1 x2 y2; circles: x y r; rectangle: l t r b; text: x y
    COLORREF lineColor = 0;
    COLORREF fillColor = 0;
    COLORREF textColor = 0;
    int lineThickness = 1;
    int textHeight = 0;
    std::string textFace;  // as handed to settextstyle
    std::string text;
};
// While set, every primitive is appended here (and still drawn).
void recordDrawOps(std::vector<DrawOp>* ops);

// Writes the surface to a PNG file; false when it cannot be written. (Linux only: the tools
// that make pictures for the README run there.)
bool saveSurfacePng(const char* path);

// Back to the state of a freshly opened surface: black pixels, the initial drawing state.
void resetDrawState();

// How many strings have been rendered into glyphs so far; a string drawn again unchanged comes
// from the cache and does not count.
long renderedTextCount();
