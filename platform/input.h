// Keyboard, mouse and time as the program polls them: key and button codes are the virtual-key
// codes of the desktop API the program was first written for, whichever backend reads them. The
// codes below are their one home; the Windows backend hands them to the system as they are, and
// windows.h names them alike. Letters are their upper-case ASCII codes ('W' is 0x57).
#pragma once

#include <cstdint>

constexpr int VK_LBUTTON = 0x01;
constexpr int VK_RBUTTON = 0x02;
constexpr int VK_MBUTTON = 0x04;
constexpr int VK_RETURN = 0x0D;
constexpr int VK_SHIFT = 0x10;  // either Shift key
constexpr int VK_ESCAPE = 0x1B;
constexpr int VK_SPACE = 0x20;
constexpr int VK_LEFT = 0x25;
constexpr int VK_UP = 0x26;
constexpr int VK_RIGHT = 0x27;
constexpr int VK_DOWN = 0x28;
constexpr int VK_LSHIFT = 0xA0;
constexpr int VK_RSHIFT = 0xA1;

// The most significant bit (0x8000) is set while the key or button is down at the moment of
// the call. Pumps the window's events first; a close request ends the process with status 0.
std::int16_t GetAsyncKeyState(int vk);

// True while the key or button is down at the moment of the call: the only bit of
// GetAsyncKeyState the program reads.
inline bool isKeyDown(int vk) {
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

struct POINT {
    std::int32_t x = 0;
    std::int32_t y = 0;
};
// The cursor in client coordinates of the window; may lie outside it (negative or beyond).
POINT getCursorClientPos();

// Suspends the program for at least `ms` milliseconds while still answering the window's
// close request at once.
void Sleep(int ms);
