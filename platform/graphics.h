// Our stand-in for the immediate-mode graphics kit: one 800 x 600 surface, a persistent
// drawing state and aliased primitives. Every coordinate and radius arrives as a double and
// is truncated toward zero to a 32-bit pixel value (see toPixel); a primitive costs only what
// lies on the surface, however large or far away the shape is.
#pragma once

#include <cstdint>
#include <string>

#include "platform/color.h"
#include "platform/surface.h"

constexpr int PS_SOLID = 0;

#include "platform/raster.h"  // toPixel: how every double becomes a pixel value

// Opens the 800 x 600 surface: a resizable window, or only the in-memory surface when the
// backend has no window (headless) or off-screen drawing was chosen first (platform/testing.h).
// The surface starts black with the initial state.
void initgraph(int width, int height, int flags = 0);

void cleardevice();
// Clears like cleardevice, but to a picture: the surface becomes `image` (WIDTH * HEIGHT
// pixels laid out as surfacePixels stores them). Recorded as a ClearDevice.
void cleardeviceFrom(const std::uint32_t* image);

// Inclusive box on the surface; empty when left > right.
struct SurfaceBox {
    int left, top, right, bottom;
};
// A box around every pixel the primitives have painted since the surface was last cleared.
SurfaceBox paintedSinceClear();
void setlinecolor(COLORREF c);
void setfillcolor(COLORREF c);
void settextcolor(COLORREF c);
void setcolor(COLORREF c);  // line and text colour
void setlinestyle(int style, int thickness, const std::uint32_t* pattern = nullptr, int count = 0);
void settextstyle(int height, int width, const char* face);
// The face every text of the program is written in; initgraph makes sure a font stands in for
// it before the window opens.
constexpr const char* PROGRAM_FACE = "宋体";

void line(double x1, double y1, double x2, double y2);
void circle(double x, double y, double r);
void fillcircle(double x, double y, double r);
void fillrectangle(double left, double top, double right, double bottom);
// UTF-8 text, top-left of its cell at (x, y), over an opaque box of the background (black).
void outtextxy(double x, double y, const char* text);

// Width and height in pixels of the box `outtextxy` would draw for `text` in the current style.
int textwidth(const char* text);
int textheight(const char* text);

void BeginBatchDraw();
// Presents the surface in the window (a no-op without one).
void FlushBatchDraw();

// The current drawing state, as the primitives will use it.
struct DrawState {
    COLORREF lineColor = 0xFFFFFF;
    COLORREF fillColor = 0xFFFFFF;
    COLORREF textColor = 0xFFFFFF;
    int lineThickness = 1;
    int textHeight = 16;
    std::string textFace;
};
const DrawState& drawState();

// The surface: WIDTH * HEIGHT pixels, row-major, each 0x00RRGGBB, the layout every backend
// presents as it is.
std::uint32_t* surfacePixels();
// The COLORREF (0x00BBGGRR) of one surface pixel.
COLORREF getpixel(int x, int y);
