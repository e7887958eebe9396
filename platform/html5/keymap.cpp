// The page's physical keys onto the virtual-key codes the program reads: Enter on either Enter
// key, the arrows on the arrow keys and (Num Lock off) the keypad's, the right Shift apart from
// the left one, and the letters.
#include "platform/html5/keymap.h"

#include <array>
#include <optional>

#include "platform/input.h"

namespace {

// One slot per physical key the program reads. The keypad's arrows are slots of their own, so
// releasing the keypad's 4 never releases the arrow key held beside it.
enum Slot {
    ENTER,
    NUMPAD_ENTER,
    ESCAPE,
    SPACE,
    ARROW_LEFT,
    ARROW_UP,
    ARROW_RIGHT,
    ARROW_DOWN,
    KEYPAD_LEFT,
    KEYPAD_UP,
    KEYPAD_RIGHT,
    KEYPAD_DOWN,
    SHIFT_RIGHT,
    LETTER_A,  // LETTER_A + 25 is Z
    SLOT_COUNT = LETTER_A + 26
};
static_assert(SLOT_COUNT <= 64, "PageKeys keeps one bit per slot");

struct Named {
    std::string_view code;
    Slot slot;
};

constexpr std::array<Named, 13> NAMED = {{
    {"Enter", ENTER},
    {"NumpadEnter", NUMPAD_ENTER},
    {"Escape", ESCAPE},
    {"Space", SPACE},
    {"ArrowLeft", ARROW_LEFT},
    {"ArrowUp", ARROW_UP},
    {"ArrowRight", ARROW_RIGHT},
    {"ArrowDown", ARROW_DOWN},
    {"Numpad4", KEYPAD_LEFT},
    {"Numpad8", KEYPAD_UP},
    {"Numpad6", KEYPAD_RIGHT},
    {"Numpad2", KEYPAD_DOWN},
    {"ShiftRight", SHIFT_RIGHT},
}};

std::optional<Slot> slotOf(std::string_view code) {
    // "KeyA" .. "KeyZ"
    if (code.size() == 4 && code.substr(0, 3) == "Key" && code[3] >= 'A' && code[3] <= 'Z')
        return static_cast<Slot>(LETTER_A + (code[3] - 'A'));
    for (const Named& n : NAMED) {
        if (n.code == code)
            return n.slot;
    }
    return std::nullopt;
}

bool isKeypadArrow(Slot s) {
    return s >= KEYPAD_LEFT && s <= KEYPAD_DOWN;
}

constexpr std::array<int, LETTER_A> VK_OF_NAMED = {
    VK_RETURN, VK_RETURN, VK_ESCAPE, VK_SPACE, VK_LEFT, VK_UP,     VK_RIGHT,
    VK_DOWN,   VK_LEFT,   VK_UP,     VK_RIGHT, VK_DOWN, VK_RSHIFT,
};

}  // namespace

int virtualKeyOf(std::string_view code) {
    const std::optional<Slot> slot = slotOf(code);
    if (!slot)
        return 0;
    if (*slot >= LETTER_A)
        return 'A' + (*slot - LETTER_A);
    return VK_OF_NAMED[*slot];
}

bool PageKeys::press(std::string_view code, std::string_view key) {
    const std::optional<Slot> slot = slotOf(code);
    if (!slot)
        return false;
    // With Num Lock on, the keypad's 4 types a digit, and the program reads no digits.
    if (isKeypadArrow(*slot) && key.substr(0, 5) != "Arrow")
        return false;
    keys_.set(*slot);
    return true;
}

bool PageKeys::release(std::string_view code) {
    const std::optional<Slot> slot = slotOf(code);
    if (!slot)
        return false;
    keys_.reset(*slot);
    return true;
}

void PageKeys::setButtons(unsigned short buttons) {
    buttons_ = buttons;
}

void PageKeys::releaseAll() {
    keys_.reset();
    buttons_ = 0;
}

bool PageKeys::down(int vk) const {
    auto held = [&](Slot s) { return keys_.test(s); };
    switch (vk) {
        case VK_LBUTTON:
            return (buttons_ & 1) != 0;
        case VK_RBUTTON:
            return (buttons_ & 2) != 0;
        case VK_MBUTTON:
            return (buttons_ & 4) != 0;
        case VK_RETURN:
            return held(ENTER) || held(NUMPAD_ENTER);
        case VK_ESCAPE:
            return held(ESCAPE);
        case VK_SPACE:
            return held(SPACE);
        case VK_LEFT:
            return held(ARROW_LEFT) || held(KEYPAD_LEFT);
        case VK_UP:
            return held(ARROW_UP) || held(KEYPAD_UP);
        case VK_RIGHT:
            return held(ARROW_RIGHT) || held(KEYPAD_RIGHT);
        case VK_DOWN:
            return held(ARROW_DOWN) || held(KEYPAD_DOWN);
        case VK_RSHIFT:
            return held(SHIFT_RIGHT);
        default:
            break;
    }
    if (vk >= 'A' && vk <= 'Z')
        return held(static_cast<Slot>(LETTER_A + (vk - 'A')));
    return false;
}
