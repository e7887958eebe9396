// What a window backend gives the shared core (private to the platform layer). One backend is
// linked into each program, chosen at build time:
//   sdl/       Linux: an SDL2 window on X11.
//   win32/     Windows: a Win32 window drawn with GDI.
//   html5/     the browser: the page's canvas, keys and mouse through Emscripten's HTML5 API.
//   headless/  tests, benchmarks, fuzzers and tools: no window at all. headless/backend.cpp is
//              the smallest complete example of what a new backend must provide.
//
// A page is not a desktop window, and html5/ keeps the contracts below as a page can:
//   - caption: the page has none; the tab shows the page's title, which the console sets
//     (setConsoleTitle), and "opening" the window puts the canvas in the dialogue's place.
//   - close request: there is none to handle; closing the tab ends the program with the page,
//     so backendPumpEvents has nothing to do.
//   - maximise box: there is none either; the page's own script (platform/web/) shows the
//     canvas centred in the browser's viewport, at a whole multiple of its size where that
//     fits, shrunk on a small screen, with on-screen keys around it on a touch screen. The
//     canvas keeps WIDTH x HEIGHT pixels whatever its size on the screen, and the cursor is
//     unscaled into canvas pixels (backendCursor).
#pragma once

#include <cstdint>

// Nothing here may clash with a system's own headers, which a backend includes beside this one
// (windows.h defines POINT, COLORREF and the VK_ names as well).

// Whether the window is open.
bool backendWindowOpen();

// Opens the width x height window as a desktop program's main window: captioned with the
// program file's name, resizable but without a maximise box, brought to the front and
// activated. Ends the process through fatalError when it cannot be opened.
void backendOpenWindow(int width, int height);

// Shows `pixels` (WIDTH x HEIGHT, 0x00RRGGBB) unscaled at the top-left of the window's client
// area; the rest of a larger window is black.
void backendPresent(const std::uint32_t* pixels);

// How many times a second the window's display shows a new picture (60 when the system does
// not say), or 0 where presenting needs no pacing: no window, or a backend that shows frames at
// the display's refresh itself (the page). The core presents at most that often
// (core/pacing.cpp).
double backendRefreshRate();

// Handles every pending window message; a close request ends the process with status 0.
void backendPumpEvents();

// Whether the key or mouse button with virtual-key code `vk` is down at this moment. Keys and
// buttons count only while the window is the one in front; elsewhere they are all up.
bool backendKeyDown(int vk);

// The cursor in client coordinates of the window; may lie outside it.
struct ClientPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
ClientPoint backendCursor();

// Suspends the calling thread for at least `ms` milliseconds while the window's messages are
// still handled, so that a close request ends the process at once. Called before the window
// opens as well (then only the sleep counts).
void backendSleep(int ms);
