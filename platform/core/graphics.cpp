// The surface, the drawing state and the primitives; the window shows the surface on request.

#include "platform/graphics.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <utility>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/frame_texts.h"
#include "platform/core/pacing.h"
#include "platform/raster.h"
#include "platform/testing.h"
#include "platform/text.h"

namespace {

// Everything the drawing calls share. Setters change only `draw`; a primitive turns its
// coordinates into pixels, records itself while a recorder is set, widens `painted` and rasterises
// into `pixels` with the state then in force. Nothing reaches the window until FlushBatchDraw
// hands `pixels` on.
struct GraphicsState {
    std::array<std::uint32_t, WIDTH * HEIGHT> pixels{};
    DrawState draw;
    bool offscreen = false;  // no window, whatever the backend: setOffscreen
    std::vector<DrawOp>* recorder = nullptr;
    // Inverted while nothing is painted, so the min and max of the first mark replace all four
    // edges.
    SurfaceBox painted{WIDTH, HEIGHT, -1, -1};
    bool keepTexts = false;        // keepFrameTexts
    std::vector<FrameText> texts;  // the frame's, since the last clear
};

GraphicsState g;

Canvas canvas() {
    return {g.pixels.data(), WIDTH, HEIGHT};
}

// Copies the whole drawing state into the op, so later setters cannot change what was recorded.
// Uses g.recorder without a check; go through record().
[[gnu::noinline]] void appendOp(DrawOpKind kind, std::array<int, 4> args, const char* text) {
    DrawOp op;
    op.kind = kind;
    op.args = args;
    op.lineColor = g.draw.lineColor;
    op.fillColor = g.draw.fillColor;
    op.textColor = g.draw.textColor;
    op.lineThickness = g.draw.lineThickness;
    op.textHeight = g.draw.textHeight;
    op.textFace = g.draw.textFace;
    if (text != nullptr)
        op.text = text;
    g.recorder->push_back(std::move(op));
}

// Widens the painted box by the on-surface part of [left, right] x [top, bottom].
void markPainted(std::int64_t left, std::int64_t top, std::int64_t right, std::int64_t bottom) {
    // Clipped in 64 bits before the casts to int, so a box far off the surface cannot wrap round.
    // A box from -5 to 3 marks 0 to 3; one wholly outside changes nothing.
    left = std::max<std::int64_t>(left, 0);
    top = std::max<std::int64_t>(top, 0);
    right = std::min<std::int64_t>(right, WIDTH - 1);
    bottom = std::min<std::int64_t>(bottom, HEIGHT - 1);
    if (left > right || top > bottom)
        return;
    SurfaceBox& b = g.painted;
    b.left = std::min(b.left, static_cast<int>(left));
    b.top = std::min(b.top, static_cast<int>(top));
    b.right = std::max(b.right, static_cast<int>(right));
    b.bottom = std::max(b.bottom, static_cast<int>(bottom));
}

// The box of a circle or disc with its outline; a thick outline straddles the circle and so
// reaches beyond the radius.
void markCircle(std::int32_t cx, std::int32_t cy, std::int32_t r, int thickness) {
    if (r < 0)
        return;
    // Widened first, since centre plus radius may pass the 32-bit range.
    const std::int64_t reach = std::int64_t{r} + penOutside(thickness);
    markPainted(cx - reach, cy - reach, cx + reach, cy + reach);
}

// Only tests record; the check stays inline so a trail's millions of lines do not pay a call.
inline void record(DrawOpKind kind, std::array<int, 4> args, const char* text = nullptr) {
    if (g.recorder != nullptr)
        appendOp(kind, args, text);
}

}  // namespace

void setOffscreen(bool offscreen) {
    g.offscreen = offscreen;
}

// The vector stays the caller's and must outlive the recording; nullptr ends it.
void recordDrawOps(std::vector<DrawOp>* ops) {
    g.recorder = ops;
}

void resetDrawState() {
    // Unlike cleardevice, this records no op and leaves the painted box and the kept texts as they
    // are.
    g.draw = DrawState{};
    rasterFill(canvas(), 0);
}

void initgraph(int width, int height, int /*flags*/) {
    // Checked first, so a missing font ends the process before a window opens.
    requireTextFace(PROGRAM_FACE);
    resetDrawState();
    // A later call with the window already open keeps that window and its size, and only resets
    // the drawing state and the surface.
    if (!g.offscreen && !backendWindowOpen()) {
        backendOpenWindow(width, height);
        startPacing();
    }
    FlushBatchDraw();
}

void cleardevice() {
    record(DrawOpKind::ClearDevice, {});
    rasterFill(canvas(), 0);  // the background stays black
    g.painted = SurfaceBox{WIDTH, HEIGHT, -1, -1};
    g.texts.clear();
}

// `image` must hold WIDTH * HEIGHT pixels in the surface's layout. It counts as background: the
// painted box starts empty again, and the recorded op is the same as cleardevice's.
void cleardeviceFrom(const std::uint32_t* image) {
    record(DrawOpKind::ClearDevice, {});
    std::copy(image, image + g.pixels.size(), g.pixels.begin());
    g.painted = SurfaceBox{WIDTH, HEIGHT, -1, -1};
    g.texts.clear();
}

// When nothing was painted on the surface, right is less than left; test for that before looping
// over the box.
SurfaceBox paintedSinceClear() {
    return g.painted;
}

void setlinecolor(COLORREF c) {
    g.draw.lineColor = c;
}
void setfillcolor(COLORREF c) {
    g.draw.fillColor = c;
}
void settextcolor(COLORREF c) {
    g.draw.textColor = c;
}

void setcolor(COLORREF c) {
    g.draw.lineColor = c;
    g.draw.textColor = c;
}

// Only solid lines exist here; the pattern is accepted and ignored.
void setlinestyle(int /*style*/, int thickness, const std::uint32_t* /*pattern*/, int /*count*/) {
    g.draw.lineThickness = thickness;
}

void settextstyle(int height, int /*width*/, const char* face) {
    g.draw.textHeight = height;
    g.draw.textFace = face != nullptr ? face : "";
}

void line(double x1, double y1, double x2, double y2) {
    const std::int32_t a = toPixel(x1), b = toPixel(y1), c = toPixel(x2), d = toPixel(y2);
    record(DrawOpKind::Line, {a, b, c, d});
    // A thick line adds copies shifted along its minor axis, to either side.
    const std::int64_t before = penInside(g.draw.lineThickness);
    const std::int64_t after = penOutside(g.draw.lineThickness);
    // Both axes are widened although only the minor one is shifted, so the box may be larger than
    // the line's ink.
    markPainted(std::min(a, c) - before, std::min(b, d) - before, std::max(a, c) + after,
                std::max(b, d) + after);
    if (g.draw.lineThickness <= 1) {
        rasterThinLine(canvas(), a, b, c, d, toRgb(g.draw.lineColor));
    } else {
        rasterLine(canvas(), a, b, c, d, toRgb(g.draw.lineColor), g.draw.lineThickness);
    }
}

void circle(double x, double y, double r) {
    const std::int32_t cx = toPixel(x), cy = toPixel(y), radius = toPixel(r);
    record(DrawOpKind::Circle, {cx, cy, radius, 0});
    markCircle(cx, cy, radius, g.draw.lineThickness);
    rasterCircle(canvas(), cx, cy, radius, toRgb(g.draw.lineColor), g.draw.lineThickness);
}

void fillcircle(double x, double y, double r) {
    const std::int32_t cx = toPixel(x), cy = toPixel(y), radius = toPixel(r);
    record(DrawOpKind::FillCircle, {cx, cy, radius, 0});
    markCircle(cx, cy, radius, g.draw.lineThickness);
    rasterDisc(canvas(), cx, cy, radius, toRgb(g.draw.fillColor), toRgb(g.draw.lineColor),
               g.draw.lineThickness);
}

void fillrectangle(double left, double top, double right, double bottom) {
    const std::int32_t l = toPixel(left), t = toPixel(top), r = toPixel(right), b = toPixel(bottom);
    record(DrawOpKind::FillRectangle, {l, t, r, b});
    const std::int64_t grow = penOutside(g.draw.lineThickness);  // the outline straddles the edge
    // The corners may come in either order, hence min and max.
    markPainted(std::min(l, r) - grow, std::min(t, b) - grow, std::max(l, r) + grow,
                std::max(t, b) + grow);
    rasterRectangle(canvas(), l, t, r, b, toRgb(g.draw.fillColor), toRgb(g.draw.lineColor),
                    g.draw.lineThickness);
}

void outtextxy(double x, double y, const char* text) {
    const std::int32_t px = toPixel(x), py = toPixel(y);
    // Recorded before the empty test, so a null or empty text still leaves an op, with empty text.
    record(DrawOpKind::OutTextXY, {px, py, 0, 0}, text);
    if (text == nullptr || *text == '\0')
        return;
    const RenderedText box = renderText(g.draw.textFace, g.draw.textHeight, g.draw.textColor, text);
    rasterBitmap(canvas(), px, py, box.pixels, box.width, box.height);
    // The box's edges are inclusive: x 10 and width 5 mark 10 to 14. A width of 0 gives right <
    // left, which marks nothing.
    markPainted(px, py, std::int64_t{px} + box.width - 1, std::int64_t{py} + box.height - 1);
    if (g.keepTexts)
        g.texts.push_back({px, py, box.width, box.height, g.draw.textColor, text});
}

// Empties the list either way, so texts drawn before the switch are not reported.
void keepFrameTexts(bool keep) {
    g.keepTexts = keep;
    g.texts.clear();
}

// A reference to the live list, which the next clear empties; copy it to keep it longer.
const std::vector<FrameText>& frameTexts() {
    return g.texts;
}

int textwidth(const char* text) {
    if (text == nullptr || *text == '\0')
        return 0;
    // Renders with the same face, height and colour as outtextxy would, so the width is that of
    // the box it would draw now.
    return renderText(g.draw.textFace, g.draw.textHeight, g.draw.textColor, text).width;
}

// The current style's height whatever the text, even for null, where textwidth gives 0.
int textheight(const char* /*text*/) {
    return g.draw.textHeight;
}

// Drawing always goes to the surface; the window changes only in FlushBatchDraw.
void BeginBatchDraw() {}

void FlushBatchDraw() {
    if (!backendWindowOpen())
        return;
    // Messages come before the picture, so a close request ends the process without another
    // present.
    backendPumpEvents();
    presentPaced(g.pixels.data());
}

const DrawState& drawState() {
    return g.draw;
}

// Writes through this pointer bypass the recorder and the painted box.
std::uint32_t* surfacePixels() {
    return g.pixels.data();
}

COLORREF getpixel(int x, int y) {
    // Outside the surface the answer is 0, the same as for a black pixel.
    if (x < 0 || x >= WIDTH || y < 0 || y >= HEIGHT)
        return 0;
    // A red pixel, 0x00FF0000 on the surface, comes back as 0x000000FF.
    return toRgb(g.pixels[static_cast<std::size_t>(y) * WIDTH + x]);  // the swap is symmetric
}
