// The page as the program's window: the surface on the page's canvas, pixel for pixel, the keys
// and the mouse from the page's events, and a sleep that hands the page back to the browser.
// A frame is kept when the program presents it and put on the canvas at the display's next
// refresh, so a turn costs no copy to the screen that nobody could see.
// The page's elements are named in platform/web/index.html; how big the canvas shows on the
// screen, the on-screen keys of a touch screen and the frame's texts as page text are the
// page's (platform/web/). A finger's press is held for the program until a whole turn has read
// it (html5/tap_latch.h); the page learns of each turn and of the texts of the frame on the
// canvas from here.
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/frame_texts.h"
#include "platform/html5/keymap.h"
#include "platform/html5/tap_latch.h"
#include "platform/input.h"
#include "platform/surface.h"

namespace {

struct PageState {
    bool open = false;
    bool focused = false;  // whether the page has the keyboard
    PageKeys keys;         // the keyboard's and the mouse's, down exactly while held
    TapLatch fingers;      // the page's fingers', held through a turn
    // The cursor in canvas pixels, unscaled when its mouse event came: a canvas moved or resized
    // since (a turned phone) leaves the point where it was on the surface.
    ClientPoint cursor;
    // Presenting. `kept` is the last complete frame the program presented, `keptFrame` its
    // number (frames count from 1, one a turn after the first); `shownFrame` is the number of
    // the frame on the canvas. The page keeps the kept frame's texts beside it.
    std::vector<std::uint32_t> kept;
    long keptFrame = 0;
    long shownFrame = 0;
    std::vector<std::uint8_t> rgba;  // the kept frame as the canvas takes it
};

PageState page;

// The dialogue gives way to the canvas, which gets an opaque 2-D context.
EM_JS(void, showCanvas, (int width, int height), {
    document.getElementById("dialogue").hidden = true;
    const canvas = document.getElementById("canvas");
    canvas.width = width;
    canvas.height = height;
    canvas.hidden = false;
    Module.quillmereContext = canvas.getContext("2d", {alpha : false});
    Module.quillmereCanvas = canvas;
});

EM_JS(int, pageHasFocus, (), { return document.hasFocus() ? 1 : 0; });

// Puts frame number `frame` on the canvas, then tells the page: a 'quillmere-present' event on
// the canvas, its detail { frame }, is the one moment a frame reaches the screen.
EM_JS(void, putPixels, (const std::uint8_t* rgba, int width, int height, double frame), {
    const bytes = new Uint8ClampedArray(HEAPU8.buffer, rgba, width * height * 4);
    Module.quillmereContext.putImageData(new ImageData(bytes, width, height), 0, 0);
    Module.quillmereCanvas.dispatchEvent(
        new CustomEvent("quillmere-present", {detail : {frame : frame}}));
});

// How many frames the program has drawn and presented so far, for the page to read.
EM_JS(void, noteFrameKept, (double frame), { Module.quillmereFramesDrawn = frame; });

// The viewport point (x, y) in canvas pixels. The page shows the canvas scaled to fit the screen
// (and the browser's zoom scales it again): this is the one place where that is undone, for the
// mouse and for a finger on the canvas alike.
EM_JS(int, canvasPixelX, (double x), {
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    return Math.floor((x - box.left) * canvas.width / box.width);
});
EM_JS(int, canvasPixelY, (double y), {
    const canvas = document.getElementById("canvas");
    const box = canvas.getBoundingClientRect();
    return Math.floor((y - box.top) * canvas.height / box.height);
});

// Whether the event being handled is one the page's shell sends for a finger (a control, or a
// finger on the canvas as the left button) rather than the keyboard's or the mouse's own.
EM_JS(int, fromFinger, (), {
    return typeof window != "undefined" && window.quillmereShell && window.quillmereShell.finger
               ? 1
               : 0;
});

// What the page's shell needs of each turn: its number, and the texts of the frame on the canvas
// (kept with the frame, shown with it: Module.quillmereFrame, then the 'quillmere-present' event).
EM_JS(void, turnEnded, (double turn), { Module.quillmereTurns = turn; });
EM_JS(void, beginKeptTexts, (), { Module.quillmereKeptTexts = []; });
EM_JS(void, addKeptText, (int x, int y, int width, int height, int color, const char* text), {
    Module.quillmereKeptTexts.push(
        {x : x, y : y, width : width, height : height, color : color, text : UTF8ToString(text)});
});
EM_JS(void, showKeptTexts, (double frame),
      { Module.quillmereFrame = {turn : frame, texts : Module.quillmereKeptTexts}; });

void keepTextsWithFrame() {
    beginKeptTexts();
    for (const FrameText& t : frameTexts())
        addKeptText(t.x, t.y, t.width, t.height, static_cast<int>(t.color), t.text.c_str());
}

EM_BOOL onKeyDown(int /*type*/, const EmscriptenKeyboardEvent* e, void* /*data*/) {
    if (fromFinger()) {
        const int vk = virtualKeyOf(e->code);
        page.fingers.press(vk);
        return vk != 0;
    }
    const bool read = page.keys.press(e->code, e->key);
    // The program's keys do not scroll the page; shortcuts with Ctrl, Alt or Meta stay the
    // browser's.
    return read && !e->ctrlKey && !e->altKey && !e->metaKey;
}

EM_BOOL onKeyUp(int /*type*/, const EmscriptenKeyboardEvent* e, void* /*data*/) {
    if (fromFinger()) {
        const int vk = virtualKeyOf(e->code);
        page.fingers.lift(vk);
        return vk != 0;
    }
    return page.keys.release(e->code) && !e->ctrlKey && !e->altKey && !e->metaKey;
}

EM_BOOL onMouse(int type, const EmscriptenMouseEvent* e, void* /*data*/) {
    page.cursor = {canvasPixelX(static_cast<double>(e->clientX)),
                   canvasPixelY(static_cast<double>(e->clientY))};
    if (!fromFinger()) {
        page.keys.setButtons(e->buttons);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEDOWN) {
        page.fingers.press(VK_LBUTTON);
    } else if (type == EMSCRIPTEN_EVENT_MOUSEUP) {
        page.fingers.lift(VK_LBUTTON);
    }
    return false;  // the page keeps its own handling of the mouse
}

EM_BOOL onFocus(int /*type*/, const EmscriptenFocusEvent* /*e*/, void* /*data*/) {
    page.focused = true;
    return false;
}

// Keys released while another window is in front never reach the page: drop them all.
EM_BOOL onBlur(int /*type*/, const EmscriptenFocusEvent* /*e*/, void* /*data*/) {
    page.focused = false;
    page.keys.releaseAll();
    page.fingers.releaseAll();
    return false;
}

void listen() {
    const char* const window = EMSCRIPTEN_EVENT_TARGET_WINDOW;
    emscripten_set_keydown_callback(window, nullptr, true, onKeyDown);
    emscripten_set_keyup_callback(window, nullptr, true, onKeyUp);
    emscripten_set_mousedown_callback(window, nullptr, true, onMouse);
    emscripten_set_mouseup_callback(window, nullptr, true, onMouse);
    emscripten_set_mousemove_callback(window, nullptr, true, onMouse);
    // Not in the capture phase: there the focus moving between the page's own elements would
    // pass for the page's.
    emscripten_set_focus_callback(window, nullptr, false, onFocus);
    emscripten_set_blur_callback(window, nullptr, false, onBlur);
}

// At each display refresh: the newest kept frame to the canvas, if the canvas does not show it
// yet. The browser calls this only while the program sleeps, and the program may sleep halfway
// through drawing a frame (the menu's buttons pause while the panel draws): the kept frame is
// always a complete one, whatever the surface holds at that moment.
EM_BOOL onRefresh(double /*time*/, void* /*data*/) {
    if (page.shownFrame == page.keptFrame)
        return true;
    // 0x00RRGGBB words into the canvas's R, G, B, A bytes; the alpha bytes stay opaque.
    std::uint8_t* out = page.rgba.data();
    for (const std::uint32_t p : page.kept) {
        out[0] = static_cast<std::uint8_t>(p >> 16);
        out[1] = static_cast<std::uint8_t>(p >> 8);
        out[2] = static_cast<std::uint8_t>(p);
        out += 4;
    }
    showKeptTexts(static_cast<double>(page.keptFrame));
    putPixels(page.rgba.data(), WIDTH, HEIGHT, static_cast<double>(page.keptFrame));
    page.shownFrame = page.keptFrame;
    return true;  // called again at the next refresh
}

}  // namespace

bool backendWindowOpen() {
    return page.open;
}

void backendOpenWindow(int width, int height) {
    showCanvas(width, height);
    page.kept.assign(static_cast<std::size_t>(WIDTH) * HEIGHT, 0);
    page.rgba.assign(page.kept.size() * 4, 255);
    page.focused = pageHasFocus() != 0;
    keepFrameTexts(true);
    listen();
    emscripten_request_animation_frame_loop(onRefresh, nullptr);
    page.open = true;
}

// Keeps the frame for the next display refresh (onRefresh); a frame presented before then
// replaces it unseen.
void backendPresent(const std::uint32_t* pixels) {
    // Presenting ends the turn: every test of this turn has been made.
    page.fingers.endTurn();
    turnEnded(static_cast<double>(page.fingers.turns()));
    std::copy(pixels, pixels + page.kept.size(), page.kept.begin());
    keepTextsWithFrame();
    page.keptFrame++;
    noteFrameKept(static_cast<double>(page.keptFrame));
}

// The page shows the kept frame at the display's refresh itself (onRefresh).
double backendRefreshRate() {
    return 0;
}

// The page's events arrive while the program sleeps, when the browser runs its event loop.
void backendPumpEvents() {}

bool backendKeyDown(int vk) {
    // Every test counts for the fingers' presses, whether or not the page has the keyboard.
    const bool finger = page.fingers.read(vk);
    return page.focused && (page.keys.down(vk) || finger);
}

ClientPoint backendCursor() {
    return page.cursor;
}

// The browser draws the canvas and delivers the page's events only while the program sleeps.
// The program sleeps in every turn (5 ms at least), so the page never stops responding.
void backendSleep(int ms) {
    emscripten_sleep(static_cast<unsigned>(ms));
}
