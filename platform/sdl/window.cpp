// The program's window on the desktop: its caption and frame, its activation when it opens,
// and the surface shown in it. On X11 the window manager is asked directly for what SDL
// cannot express; elsewhere the window manager's defaults stand.

#include "platform/sdl/window.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <cerrno>  // program_invocation_name
#include <cstdio>
#include <cstdlib>

#include "platform/core/backend.h"
#include "platform/core/caption.h"
#include "platform/fatal.h"
#include "platform/surface.h"

#if defined(SDL_VIDEO_DRIVER_X11)
#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <algorithm>
#endif

namespace {

struct WindowState {
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* texture = nullptr;
    double refreshRate = 0;  // of the display the window opened on, in Hz
};

// When the display does not say how often it refreshes.
constexpr double USUAL_REFRESH_RATE = 60;

WindowState w;

[[noreturn]] void fail(const char* what) {
    fatalError("%s: %s", what, SDL_GetError());
}

#if defined(SDL_VIDEO_DRIVER_X11)

// Motif window-manager hints, the one standard way to ask an X11 window manager for a frame
// without a maximise box: the window lists what it offers, and maximise is left out.
constexpr long MWM_HINTS_FUNCTIONS = 1L << 0;
constexpr long MWM_HINTS_DECORATIONS = 1L << 1;
constexpr long MWM_FUNC_RESIZE = 1L << 1;
constexpr long MWM_FUNC_MOVE = 1L << 2;
constexpr long MWM_FUNC_MINIMIZE = 1L << 3;
constexpr long MWM_FUNC_CLOSE = 1L << 5;
constexpr long MWM_DECOR_BORDER = 1L << 1;
constexpr long MWM_DECOR_RESIZEH = 1L << 2;
constexpr long MWM_DECOR_TITLE = 1L << 3;
constexpr long MWM_DECOR_MENU = 1L << 4;
constexpr long MWM_DECOR_MINIMIZE = 1L << 5;

void setFrameHints(Display* d, Window win) {
    // flags, functions, decorations, input mode, status
    long hints[5] = {MWM_HINTS_FUNCTIONS | MWM_HINTS_DECORATIONS,
                     MWM_FUNC_RESIZE | MWM_FUNC_MOVE | MWM_FUNC_MINIMIZE | MWM_FUNC_CLOSE,
                     MWM_DECOR_BORDER | MWM_DECOR_RESIZEH | MWM_DECOR_TITLE | MWM_DECOR_MENU |
                         MWM_DECOR_MINIMIZE,
                     0, 0};
    const Atom atom = XInternAtom(d, "_MOTIF_WM_HINTS", False);
    XChangeProperty(d, win, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(hints), 5);
}

struct PropertyChange {
    Window window;
    Atom atom;
};

Bool isPropertyChange(Display* /*d*/, XEvent* e, XPointer arg) {
    const auto* want = reinterpret_cast<const PropertyChange*>(arg);
    return e->type == PropertyNotify && e->xproperty.window == want->window &&
           e->xproperty.atom == want->atom;
}

// The X server's clock now: the time stamp of an empty change to a property of our own.
// Window managers weigh an activation request by its time, and 0 means "unknown".
Time serverTime(Display* d, Window win) {
    XWindowAttributes attrs;
    XGetWindowAttributes(d, win, &attrs);
    XSelectInput(d, win, attrs.your_event_mask | PropertyChangeMask);
    PropertyChange change{win, XInternAtom(d, "_QUILLMERE_TIME", False)};
    XChangeProperty(d, win, change.atom, XA_CARDINAL, 32, PropModeAppend, nullptr, 0);
    XEvent e;
    XIfEvent(d, &e, isPropertyChange, reinterpret_cast<XPointer>(&change));
    XDeleteProperty(d, win, change.atom);
    return e.xproperty.time;
}

// Whether the running window manager takes activation requests (an EWMH one does).
bool managerActivates(Display* d, Window root) {
    const Atom supported = XInternAtom(d, "_NET_SUPPORTED", False);
    const Atom active = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool found = false;
    if (XGetWindowProperty(d, root, supported, 0, 4096, False, XA_ATOM, &type, &format, &count,
                           &after, &data) == Success &&
        data != nullptr) {
        if (type == XA_ATOM && format == 32) {
            const auto* atoms = reinterpret_cast<const Atom*>(data);
            found = std::find(atoms, atoms + count, active) != atoms + count;
        }
        XFree(data);
    }
    return found;
}

// Brings the mapped window to the top and gives it the keyboard: through the window manager
// when there is one that activates windows (it may still decline), directly otherwise.
void activate(Display* d, Window win) {
    XWindowAttributes attrs;
    XGetWindowAttributes(d, win, &attrs);
    const Time now = serverTime(d, win);
    XRaiseWindow(d, win);
    if (managerActivates(d, attrs.root)) {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = win;
        e.xclient.message_type = XInternAtom(d, "_NET_ACTIVE_WINDOW", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // the request comes from an application
        e.xclient.data.l[1] = static_cast<long>(now);
        e.xclient.data.l[2] = 0;  // none of our windows is active yet
        XSendEvent(d, attrs.root, False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
    } else if (attrs.map_state == IsViewable) {
        XSetInputFocus(d, win, RevertToParent, now);
    }
    XFlush(d);
}

bool x11Window(SDL_Window* window, Display** d, Window* win) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) != SDL_TRUE || info.subsystem != SDL_SYSWM_X11)
        return false;
    *d = info.info.x11.display;
    *win = info.info.x11.window;
    return true;
}

#endif

// Before the window is shown: most window managers read a window's hints when it is mapped.
void describeFrame(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* d = nullptr;
    Window win = 0;
    if (x11Window(window, &d, &win))
        setFrameHints(d, win);
#else
    (void)window;
#endif
}

void bringToFront(SDL_Window* window) {
#if defined(SDL_VIDEO_DRIVER_X11)
    Display* d = nullptr;
    Window win = 0;
    if (x11Window(window, &d, &win)) {
        activate(d, win);
        return;
    }
#endif
    SDL_RaiseWindow(window);
}

}  // namespace

SDL_Window* platformWindow() {
    return w.window;
}

bool backendWindowOpen() {
    return w.window != nullptr;
}

void backendOpenWindow(int width, int height) {
    // Leave the desktop's compositor alone while the window is open.
    SDL_SetHint(SDL_HINT_VIDEO_X11_NET_WM_BYPASS_COMPOSITOR, "0");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_EVENTS) != 0)
        fail("cannot start SDL video");
    // Hidden until the window manager knows which frame the window wants.
    const std::string caption = windowCaption(program_invocation_name);
    w.window = SDL_CreateWindow(caption.c_str(), SDL_WINDOWPOS_UNDEFINED, SDL_WINDOWPOS_UNDEFINED,
                                width, height, SDL_WINDOW_RESIZABLE | SDL_WINDOW_HIDDEN);
    if (w.window == nullptr)
        fail("cannot open the window");
    w.renderer = SDL_CreateRenderer(w.window, -1, 0);
    if (w.renderer == nullptr)
        w.renderer = SDL_CreateRenderer(w.window, -1, SDL_RENDERER_SOFTWARE);
    if (w.renderer == nullptr)
        fail("cannot create a renderer");
    w.texture = SDL_CreateTexture(w.renderer, SDL_PIXELFORMAT_RGB888, SDL_TEXTUREACCESS_STREAMING,
                                  WIDTH, HEIGHT);
    if (w.texture == nullptr)
        fail("cannot create the surface texture");
    // The program reads keys, never text. With text input on, an input method (ibus, fcitx)
    // may take the letter keys for composing characters, and W, A, S, D ... would do nothing.
    SDL_StopTextInput();
    describeFrame(w.window);
    SDL_ShowWindow(w.window);
    bringToFront(w.window);
    SDL_DisplayMode mode{};
    const int display = SDL_GetWindowDisplayIndex(w.window);
    w.refreshRate =
        display >= 0 && SDL_GetCurrentDisplayMode(display, &mode) == 0 && mode.refresh_rate > 0
            ? mode.refresh_rate
            : USUAL_REFRESH_RATE;
}

double backendRefreshRate() {
    return w.refreshRate;
}

void backendPresent(const std::uint32_t* pixels) {
    SDL_UpdateTexture(w.texture, nullptr, pixels, WIDTH * 4);
    // The surface keeps its size and sits unscaled at the top-left whatever the window's size;
    // the rest of a larger window is black.
    SDL_RenderSetViewport(w.renderer, nullptr);
    SDL_SetRenderDrawColor(w.renderer, 0, 0, 0, 255);
    SDL_RenderClear(w.renderer);
    const SDL_Rect dst{0, 0, WIDTH, HEIGHT};
    SDL_RenderCopy(w.renderer, w.texture, nullptr, &dst);
    SDL_RenderPresent(w.renderer);
}

void closeWindow() {
    if (w.window == nullptr)
        return;
    SDL_DestroyTexture(w.texture);
    SDL_DestroyRenderer(w.renderer);
    SDL_DestroyWindow(w.window);
    w = WindowState{};
    SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
}

void exitOnClose() {
    std::fflush(nullptr);
    SDL_Quit();
    std::_Exit(0);
}
