// The page's keys and mouse buttons as the program reads them (private to the platform layer):
// physical keys by the DOM's KeyboardEvent.code, so W, A, S, D sit where they are on a QWERTY
// board whatever the layout; only the keys the program reads are kept.
#pragma once

#include <bitset>
#include <string_view>

// The virtual-key code the program reads for the physical key `code` (KeyboardEvent.code), or 0
// when it reads none; the keypad's arrows count as the arrows.
int virtualKeyOf(std::string_view code);

// The keys and buttons down in the page, fed by its events and read by virtual-key code.
class PageKeys {
   public:
    // A key went down: `code` is KeyboardEvent.code, `key` KeyboardEvent.key. A keypad digit
    // counts as its arrow only when it arrives as one (Num Lock off), as on the desktop.
    // False when the program never reads this key (the page may then keep its default action).
    bool press(std::string_view code, std::string_view key);

    // A key went up; false when the program never reads it.
    bool release(std::string_view code);

    // The buttons of a mouse event (MouseEvent.buttons: 1 primary, 2 secondary, 4 middle).
    void setButtons(unsigned short buttons);

    // The page lost focus: nothing is down until it is pressed again.
    void releaseAll();

    // Whether the key or button with virtual-key code `vk` is down.
    bool down(int vk) const;

   private:
    std::bitset<64> keys_;
    unsigned short buttons_ = 0;
};
