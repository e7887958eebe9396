// The control menu panel. Its four [+]/[-] buttons are polled and applied while it draws.
#pragma once

#include "platform/input.h"

// The panel's left edge in client pixels; in the menu, only clicks left of it pick a body.
constexpr int MENU_X = 420;

// A button's inclusive bounds in client pixels; the four rectangles do not overlap.
struct Button {
    int left, top, right, bottom;
};
constexpr Button SPEED_UP_BUTTON{575, 367, 595, 391};
constexpr Button SPEED_DOWN_BUTTON{615, 367, 635, 391};
constexpr Button MASS_UP_BUTTON{575, 393, 595, 417};
constexpr Button MASS_DOWN_BUTTON{615, 393, 635, 417};

// The middle of a button, a point that presses it.
constexpr POINT centreOf(const Button& b) {
    return {(b.left + b.right) / 2, (b.top + b.bottom) / 2};
}

void drawMenu();
