// Keyboard, mouse and sleep on SDL, with the scripted input and the sleep recorder of tests.

#include "platform/input.h"

#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/keymap.h"
#include "platform/testing.h"
#include "platform/window.h"

namespace {

// Answers key, button and cursor polls and sleeps, either from SDL or from what a test installs.
// The functions below share these two pointers: a non-null one diverts its calls before the window
// or SDL is touched, independently of the other. On the live path a key poll drains the event
// queue before reading state; without a window, keys read as up and the cursor as (0, 0).
struct InputState {
    ScriptedInput* scripted = nullptr;
    std::vector<int>* sleeps = nullptr;
};

InputState in;

constexpr int VK_SHIFT_ANY = 0x10;

bool isCloseRequest(const SDL_Event& e) {
    return e.type == SDL_QUIT ||
           (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

bool scriptedDown(const ScriptedInput& s, int vk) {
    if (s.keysDown.count(vk) != 0)
        return true;
    // One-way: a scripted 0xA0 also answers 0x10, but a scripted 0x10 does not answer 0xA0.
    return vk == VK_SHIFT_ANY &&
           (s.keysDown.count(VK_LSHIFT) != 0 || s.keysDown.count(VK_RSHIFT) != 0);
}

bool keyDown(int vk) {
    switch (vk) {
        case VK_LBUTTON:
            return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_LMASK) != 0;
        case 0x02:
            return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_RMASK) != 0;
        case 0x04:
            return (SDL_GetGlobalMouseState(nullptr, nullptr) & SDL_BUTTON_MMASK) != 0;
        default:
            break;
    }
    int count = 0;
    // SDL updates this array only as events are pumped, hence the pump before keyDown.
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return virtualKeyDown(vk, keys, count, (SDL_GetModState() & KMOD_NUM) != 0);
}

}  // namespace

void pumpWindowEvents() {
    if (platformWindow() == nullptr)
        return;
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (isCloseRequest(e))
            exitOnClose();
    }
}

// Keeps the pointer, not a copy, so the input must outlive its use; null restores live polling.
void useScriptedInput(ScriptedInput* input) {
    in.scripted = input;
}

void recordSleeps(std::vector<int>* sleeps) {
    in.sleeps = sleeps;
}

std::int16_t GetAsyncKeyState(int vk) {
    constexpr std::int16_t DOWN = INT16_MIN;  // the most significant bit
    if (in.scripted != nullptr)
        return scriptedDown(*in.scripted, vk) ? DOWN : 0;
    if (platformWindow() == nullptr)
        return 0;
    pumpWindowEvents();
    return keyDown(vk) ? DOWN : 0;
}

POINT getCursorClientPos() {
    if (in.scripted != nullptr)
        return in.scripted->cursor;
    SDL_Window* window = platformWindow();
    if (window == nullptr)
        return {};
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(window, &wx, &wy);  // the client area's top-left on the desktop
    return {gx - wx, gy - wy};
}

void Sleep(int ms) {
    if (in.sleeps != nullptr) {
        in.sleeps->push_back(ms);
        return;
    }
    // A fixed deadline keeps events that wake the loop from lengthening the sleep.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    if (platformWindow() == nullptr) {
        std::this_thread::sleep_until(deadline);
        return;
    }
    // Wait on the window's events so that a close request ends the process at once.
    for (;;) {
        pumpWindowEvents();
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return;
        // Rounded up: 0.4 ms left waits 1 ms, where truncation to 0 would spin.
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        SDL_Event e;
        // The wait takes the event off the queue, so the next pump would never see this close
        // request.
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait)) != 0 && isCloseRequest(e)) {
            exitOnClose();
        }
    }
}
