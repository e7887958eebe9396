// The keyboard and mouse as the desktop API the program was first written for reports them: the
// keypad's Enter is Enter, and with Num Lock off the keypad's arrows are the arrow keys.

#include "platform/sdl/keymap.h"

#include <SDL.h>

#include "platform/input.h"

namespace {

// Letters follow the keyboard layout, as the virtual-key codes do; the physical key of a
// QWERTY board stands in when the layout has no such letter.
SDL_Scancode letterScancode(int vk) {
    const SDL_Scancode s = SDL_GetScancodeFromKey(static_cast<SDL_Keycode>(SDLK_a + (vk - 0x41)));
    if (s != SDL_SCANCODE_UNKNOWN)
        return s;
    return static_cast<SDL_Scancode>(SDL_SCANCODE_A + (vk - 0x41));
}

}  // namespace

bool virtualKeyDown(int vk, const std::uint8_t* keys, int count, bool numLock) {
    auto down = [&](SDL_Scancode s) { return s < count && keys[s] != 0; };
    // A keypad arrow counts only while Num Lock is off; with it on the key is a digit.
    auto arrow = [&](SDL_Scancode key, SDL_Scancode keypad) {
        return down(key) || (!numLock && down(keypad));
    };
    switch (vk) {
        case VK_RETURN:
            return down(SDL_SCANCODE_RETURN) || down(SDL_SCANCODE_KP_ENTER);
        case VK_ESCAPE:
            return down(SDL_SCANCODE_ESCAPE);
        case VK_SPACE:
            return down(SDL_SCANCODE_SPACE);
        case VK_LEFT:
            return arrow(SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4);
        case VK_UP:
            return arrow(SDL_SCANCODE_UP, SDL_SCANCODE_KP_8);
        case VK_RIGHT:
            return arrow(SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6);
        case VK_DOWN:
            return arrow(SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2);
        case VK_RSHIFT:
            return down(SDL_SCANCODE_RSHIFT);
        default:
            break;
    }
    if (vk >= 0x41 && vk <= 0x5A)
        return down(letterScancode(vk));
    return false;
}

std::uint32_t virtualButtonMask(int vk) {
    switch (vk) {
        case VK_LBUTTON:
            return SDL_BUTTON_LMASK;
        case VK_RBUTTON:
            return SDL_BUTTON_RMASK;
        case VK_MBUTTON:
            return SDL_BUTTON_MMASK;
        default:
            return 0;
    }
}
