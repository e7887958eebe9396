// Keyboard, mouse and sleep on SDL: the key state and the cursor as the window sees them, and a
// sleep that waits on the window's events.
#include <SDL.h>

#include <chrono>
#include <thread>

#include "platform/core/backend.h"
#include "platform/sdl/keymap.h"
#include "platform/sdl/window.h"

namespace {

bool isCloseRequest(const SDL_Event& e) {
    return e.type == SDL_QUIT ||
           (e.type == SDL_WINDOWEVENT && e.window.event == SDL_WINDOWEVENT_CLOSE);
}

bool windowInFront() {
    return (SDL_GetWindowFlags(platformWindow()) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

}  // namespace

void backendPumpEvents() {
    SDL_Event e;
    while (SDL_PollEvent(&e) != 0) {
        if (isCloseRequest(e))
            exitOnClose();
    }
}

bool backendKeyDown(int vk) {
    // SDL's keyboard state is the focused window's, so keys are up while another program is
    // in front; the mouse is read globally and needs the same rule here.
    const Uint32 button = virtualButtonMask(vk);
    if (button != 0)
        return windowInFront() && (SDL_GetGlobalMouseState(nullptr, nullptr) & button) != 0;
    int count = 0;
    const Uint8* keys = SDL_GetKeyboardState(&count);
    return virtualKeyDown(vk, keys, count, (SDL_GetModState() & KMOD_NUM) != 0);
}

ClientPoint backendCursor() {
    int gx = 0, gy = 0, wx = 0, wy = 0;
    SDL_GetGlobalMouseState(&gx, &gy);
    SDL_GetWindowPosition(platformWindow(), &wx, &wy);  // the client area's top-left
    return {gx - wx, gy - wy};
}

void backendSleep(int ms) {
    if (!backendWindowOpen()) {
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        return;
    }
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(ms);
    // Wait on the window's events so that a close request ends the process at once.
    for (;;) {
        backendPumpEvents();
        const auto left = deadline - std::chrono::steady_clock::now();
        if (left <= std::chrono::steady_clock::duration::zero())
            return;
        const auto wait = std::chrono::ceil<std::chrono::milliseconds>(left).count();
        SDL_Event e;
        if (SDL_WaitEventTimeout(&e, static_cast<int>(wait)) != 0 && isCloseRequest(e)) {
            exitOnClose();
        }
    }
}
