// The Win32 backend: the program's window, its keys and mouse, and sleeping. The window lives
// on a thread of its own that does nothing but handle its messages, so the window answers (and
// can be moved, resized or closed) whatever the program's loop is doing; the program's thread
// reads the key state, the cursor and the foreground window, and draws each frame into the
// client area itself.
#include <algorithm>
#include <atomic>
#include <cstring>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "platform/core/backend.h"
#include "platform/core/caption.h"
#include "platform/fatal.h"
#include "platform/surface.h"
#include "platform/windows/bitmap.h"
#include "platform/windows/unicode.h"
#include "platform/windows/windows_api.h"

namespace {

// The style of a main window without the maximise box: caption, system menu with its close
// box, minimise box and a sizing border.
constexpr DWORD WINDOW_STYLE = WS_OVERLAPPEDWINDOW & ~WS_MAXIMIZEBOX;
constexpr DWORD WINDOW_EX_STYLE = WS_EX_APPWINDOW;
const wchar_t* const WINDOW_CLASS = L"QuillmereWindow";
// The icon in the program's resources.
constexpr int ICON_RESOURCE = 1;

// When the display does not say how often it refreshes.
constexpr double USUAL_REFRESH_RATE = 60;

struct WindowState {
    std::atomic<HWND> window{nullptr};
    double refreshRate = 0;  // of the screen, in Hz
    // The frame presented last, for repainting the window when Windows asks for it.
    std::mutex frameLock;
    std::vector<std::uint32_t> frame = std::vector<std::uint32_t>(WIDTH * HEIGHT, 0);
    std::thread thread;
};

WindowState w;

// Copies the surface to the client area's top-left; what lies beyond it is painted black.
void paintFrame(HDC dc, const std::uint32_t* pixels) {
    const BITMAPINFO info = topDownBitmapInfo(WIDTH, HEIGHT);
    SetDIBitsToDevice(dc, 0, 0, WIDTH, HEIGHT, 0, 0, 0, HEIGHT, pixels, &info, DIB_RGB_COLORS);
}

void paintBeyondSurface(HWND window, HDC dc) {
    RECT client{};
    GetClientRect(window, &client);
    const auto black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    if (client.right > WIDTH) {
        const RECT right{WIDTH, 0, client.right, client.bottom};
        FillRect(dc, &right, black);
    }
    if (client.bottom > HEIGHT) {
        const RECT below{0, HEIGHT, std::min<LONG>(client.right, WIDTH), client.bottom};
        FillRect(dc, &below, black);
    }
}

// Ends the process at once with status 0, whatever its own thread is doing: the trails may
// hold gigabytes, and nothing needs saving.
[[noreturn]] void endProcess() {
    TerminateProcess(GetCurrentProcess(), 0);
    ExitProcess(0);  // not reached
}

// A function of user32 that older Windows versions lack, or null.
template <class Function>
Function user32Function(const char* name) {
    // Through a generic function pointer, the one cast between function types that says so.
    const auto generic =
        reinterpret_cast<void (*)()>(GetProcAddress(GetModuleHandleW(L"user32.dll"), name));
    return reinterpret_cast<Function>(generic);
}

// The outer size of a window whose client area is width x height, at the window's DPI.
SIZE frameSizeFor(HWND window, int width, int height) {
    RECT r{0, 0, width, height};
    using AdjustForDpi = BOOL(WINAPI*)(LPRECT, DWORD, BOOL, DWORD, UINT);
    using DpiOfWindow = UINT(WINAPI*)(HWND);
    const auto adjust = user32Function<AdjustForDpi>("AdjustWindowRectExForDpi");
    const auto dpiOf = user32Function<DpiOfWindow>("GetDpiForWindow");
    if (adjust != nullptr && dpiOf != nullptr && window != nullptr) {
        adjust(&r, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE, dpiOf(window));
    } else {
        AdjustWindowRectEx(&r, WINDOW_STYLE, FALSE, WINDOW_EX_STYLE);
    }
    return {r.right - r.left, r.bottom - r.top};
}

LRESULT CALLBACK windowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_CLOSE:
            endProcess();
        case WM_ERASEBKGND:
            return 1;  // WM_PAINT covers every pixel
        case WM_PAINT: {
            PAINTSTRUCT ps;
            HDC dc = BeginPaint(window, &ps);
            {
                std::lock_guard<std::mutex> lock(w.frameLock);
                paintFrame(dc, w.frame.data());
            }
            paintBeyondSurface(window, dc);
            EndPaint(window, &ps);
            return 0;
        }
        case WM_DPICHANGED: {
            // Moved to a screen of another scale: the surface stays 800 x 600 pixels, so the
            // client area keeps that size and only the frame around it changes.
            const auto* suggested = reinterpret_cast<const RECT*>(lParam);
            const SIZE size = frameSizeFor(window, WIDTH, HEIGHT);
            SetWindowPos(window, nullptr, suggested->left, suggested->top, size.cx, size.cy,
                         SWP_NOZORDER | SWP_NOACTIVATE);
            return 0;
        }
        default:
            return DefWindowProcW(window, message, wParam, lParam);
    }
}

// A console that belongs to this program alone (started from Explorer or the Start menu) is
// hidden when the window opens. A console the user started the program from (cmd, PowerShell,
// Windows Terminal) also holds the shell's process and stays as it is.
void hideOwnConsole() {
    HWND console = GetConsoleWindow();
    if (console == nullptr)
        return;
    DWORD processes[2];
    if (GetConsoleProcessList(processes, 2) == 1)
        ShowWindow(console, SW_HIDE);
}

// Where the window opens: at the console window's top-left corner (a negative coordinate taken
// as 0), or where Windows places new windows when there is no console to be seen.
POINT openingPosition() {
    HWND console = GetConsoleWindow();
    RECT r{};
    if (console != nullptr && IsWindowVisible(console) && GetWindowRect(console, &r)) {
        return {std::max<LONG>(r.left, 0), std::max<LONG>(r.top, 0)};
    }
    return {CW_USEDEFAULT, CW_USEDEFAULT};
}

std::wstring programCaption() {
    std::vector<wchar_t> path(MAX_PATH);
    for (;;) {
        const DWORD n = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0)
            return L"quillmere";
        if (n < path.size())
            break;
        path.resize(path.size() * 2);
    }
    return toUtf16(windowCaption(toUtf8(path.data()).c_str()));
}

HWND createWindow(int width, int height) {
    HINSTANCE instance = GetModuleHandleW(nullptr);
    WNDCLASSEXW wc{};
    wc.cbSize = sizeof wc;
    wc.lpfnWndProc = windowProc;
    wc.hInstance = instance;
    wc.hIcon = LoadIconW(instance, MAKEINTRESOURCEW(ICON_RESOURCE));
    wc.hIconSm = wc.hIcon;
    wc.hCursor = LoadCursorW(nullptr, reinterpret_cast<LPCWSTR>(IDC_ARROW));
    wc.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    wc.lpszClassName = WINDOW_CLASS;
    if (RegisterClassExW(&wc) == 0)
        return nullptr;
    const POINT at = openingPosition();
    const SIZE size = frameSizeFor(nullptr, width, height);
    const std::wstring caption = programCaption();
    HWND window =
        CreateWindowExW(WINDOW_EX_STYLE, WINDOW_CLASS, caption.c_str(), WINDOW_STYLE, at.x, at.y,
                        size.cx, size.cy, nullptr, nullptr, instance, nullptr);
    if (window == nullptr)
        return nullptr;
    // Created on a screen of another scale than the system's: size the frame for this one.
    const SIZE fitted = frameSizeFor(window, width, height);
    if (fitted.cx != size.cx || fitted.cy != size.cy) {
        SetWindowPos(window, nullptr, 0, 0, fitted.cx, fitted.cy,
                     SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
    }
    return window;
}

// The window, or null and the reason it could not be opened.
struct Opened {
    HWND window;
    DWORD error;
};

// The window's thread: opens the window, reports it, then handles its messages for the rest
// of the process.
void windowThread(int width, int height, std::promise<Opened>* opened);

}  // namespace

bool backendWindowOpen() {
    return w.window.load(std::memory_order_acquire) != nullptr;
}

void backendOpenWindow(int width, int height) {
    hideOwnConsole();
    std::promise<Opened> opened;
    std::future<Opened> result = opened.get_future();
    w.thread = std::thread(windowThread, width, height, &opened);
    const Opened o = result.get();
    if (o.window == nullptr)
        fatalError("cannot open the window (error %lu)", static_cast<unsigned long>(o.error));
    w.thread.detach();
    // 0 and 1 stand for the display's own default rate, which the system does not name.
    HDC screen = GetDC(nullptr);
    const int hz = screen != nullptr ? GetDeviceCaps(screen, VREFRESH) : 0;
    if (screen != nullptr)
        ReleaseDC(nullptr, screen);
    w.refreshRate = hz > 1 ? hz : USUAL_REFRESH_RATE;
    w.window.store(o.window, std::memory_order_release);
}

double backendRefreshRate() {
    return w.refreshRate;
}

void backendPresent(const std::uint32_t* pixels) {
    HWND window = w.window.load(std::memory_order_acquire);
    {
        std::lock_guard<std::mutex> lock(w.frameLock);
        std::memcpy(w.frame.data(), pixels, w.frame.size() * sizeof(std::uint32_t));
    }
    HDC dc = GetDC(window);
    if (dc == nullptr)
        return;
    paintFrame(dc, pixels);
    ReleaseDC(window, dc);
}

// The window's messages are handled on its own thread.
void backendPumpEvents() {}

bool backendKeyDown(int vk) {
    // Keys and clicks meant for another program are not ours.
    if (GetForegroundWindow() != w.window.load(std::memory_order_acquire))
        return false;
    // The program's codes are the system's own (platform/input.h), so they go to the key state
    // as they are. It reports the physical buttons; with the buttons swapped for a left hand,
    // the left (primary) button is the physical right one.
    if ((vk == VK_LBUTTON || vk == VK_RBUTTON) && GetSystemMetrics(SM_SWAPBUTTON) != 0)
        vk = vk == VK_LBUTTON ? VK_RBUTTON : VK_LBUTTON;
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

ClientPoint backendCursor() {
    POINT p{};
    GetCursorPos(&p);
    ScreenToClient(w.window.load(std::memory_order_acquire), &p);
    return {static_cast<std::int32_t>(p.x), static_cast<std::int32_t>(p.y)};
}

// The window thread answers the window meanwhile, and closing it ends the process from there.
void backendSleep(int ms) {
    Sleep(static_cast<DWORD>(ms));
}

namespace {

void windowThread(int width, int height, std::promise<Opened>* opened) {
    HWND window = createWindow(width, height);
    if (window == nullptr) {
        opened->set_value({nullptr, GetLastError()});
        return;
    }
    {
        ShowWindow(window, SW_SHOW);
        // Bring it to the top of the window order and activate it.
        SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOMOVE | SWP_FRAMECHANGED);
        SetForegroundWindow(window);
        UpdateWindow(window);
    }
    opened->set_value({window, 0});
    // The program reads keys, never text: messages are dispatched untranslated.
    MSG message;
    while (GetMessageW(&message, nullptr, 0, 0) > 0) DispatchMessageW(&message);
    endProcess();
}

}  // namespace
