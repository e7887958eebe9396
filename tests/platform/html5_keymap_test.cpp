// The page's keys as the program reads them: which physical keys stand for which virtual-key
// code, the keypad's arrows with Num Lock off only, and everything up when the page loses focus.

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

#include "platform/html5/keymap.h"
#include "platform/input.h"

namespace {

// Every virtual-key code the program reads, and a few it never does.
std::vector<int> allCodes() {
    std::vector<int> codes = {VK_LBUTTON, 0x02,      0x04,  VK_RETURN, VK_ESCAPE,
                              VK_SPACE,   VK_LEFT,   VK_UP, VK_RIGHT,  VK_DOWN,
                              VK_LSHIFT,  VK_RSHIFT, 0x10,  '4',       0x64};
    for (int c = 'A'; c <= 'Z'; ++c) codes.push_back(c);
    return codes;
}

// The codes down in `keys`, to compare with what one press should set and nothing else.
std::vector<int> codesDown(const PageKeys& keys) {
    std::vector<int> down;
    for (int vk : allCodes()) {
        if (keys.down(vk))
            down.push_back(vk);
    }
    return down;
}

TEST(WebKeymapTest, EachPhysicalKeyIsItsVirtualKeyAndNoOther) {
    struct Case {
        const char* code;  // KeyboardEvent.code
        const char* key;   // KeyboardEvent.key
        std::vector<int> down;
    };
    const Case cases[] = {
        {"Enter", "Enter", {VK_RETURN}},
        {"NumpadEnter", "Enter", {VK_RETURN}},
        {"Escape", "Escape", {VK_ESCAPE}},
        {"Space", " ", {VK_SPACE}},
        {"ArrowLeft", "ArrowLeft", {VK_LEFT}},
        {"ArrowUp", "ArrowUp", {VK_UP}},
        {"ArrowRight", "ArrowRight", {VK_RIGHT}},
        {"ArrowDown", "ArrowDown", {VK_DOWN}},
        // The keypad with Num Lock off: its arrows.
        {"Numpad4", "ArrowLeft", {VK_LEFT}},
        {"Numpad8", "ArrowUp", {VK_UP}},
        {"Numpad6", "ArrowRight", {VK_RIGHT}},
        {"Numpad2", "ArrowDown", {VK_DOWN}},
        // With Num Lock on they type digits, which the program does not read.
        {"Numpad4", "4", {}},
        {"Numpad2", "2", {}},
        {"ShiftRight", "Shift", {VK_RSHIFT}},
        {"ShiftLeft", "Shift", {}},  // the program reads the right Shift only
        // Letters by their place on a QWERTY board, whatever the layout types there.
        {"KeyW", "z", {'W'}},
        {"KeyA", "q", {'A'}},
        {"KeyZ", "y", {'Z'}},
        {"Digit4", "4", {}},
        {"Key", "k", {}},
        {"KeyAB", "k", {}},
        {"F5", "F5", {}},
    };
    for (const Case& c : cases) {
        PageKeys keys;
        const bool read = keys.press(c.code, c.key);
        EXPECT_EQ(codesDown(keys), c.down) << c.code << " " << c.key;
        EXPECT_EQ(read, !c.down.empty()) << c.code << " " << c.key;
        keys.release(c.code);
        EXPECT_EQ(codesDown(keys), std::vector<int>{}) << c.code << " released";
    }
}

TEST(WebKeymapTest, AKeyAndItsKeypadTwinAreReleasedApart) {
    PageKeys keys;
    keys.press("ArrowLeft", "ArrowLeft");
    keys.press("Numpad4", "ArrowLeft");
    keys.release("Numpad4");
    EXPECT_TRUE(keys.down(VK_LEFT));
    keys.release("ArrowLeft");
    EXPECT_FALSE(keys.down(VK_LEFT));

    keys.press("Enter", "Enter");
    keys.press("NumpadEnter", "Enter");
    keys.release("Enter");
    EXPECT_TRUE(keys.down(VK_RETURN));
    // A keypad key released after Num Lock came on arrives as a digit: it is released all the
    // same.
    keys.press("Numpad8", "ArrowUp");
    keys.release("Numpad8");
    EXPECT_FALSE(keys.down(VK_UP));
}

TEST(WebKeymapTest, MouseButtonsFollowTheEventsButtons) {
    struct Case {
        unsigned short buttons;
        std::vector<int> down;
    };
    const Case cases[] = {
        {0, {}}, {1, {VK_LBUTTON}}, {2, {0x02}}, {4, {0x04}}, {5, {VK_LBUTTON, 0x04}},
        {8, {}},  // the "back" button: not one the program reads
    };
    for (const Case& c : cases) {
        PageKeys keys;
        keys.setButtons(c.buttons);
        EXPECT_EQ(codesDown(keys), c.down) << "buttons " << c.buttons;
    }
}

TEST(WebKeymapTest, LosingFocusReleasesEverything) {
    PageKeys keys;
    keys.press("ShiftRight", "Shift");
    keys.press("ArrowRight", "ArrowRight");
    keys.press("KeyF", "f");
    keys.setButtons(1);
    EXPECT_EQ(codesDown(keys), (std::vector<int>{VK_LBUTTON, VK_RIGHT, VK_RSHIFT, 'F'}));
    keys.releaseAll();
    EXPECT_EQ(codesDown(keys), std::vector<int>{});
    // Pressed again, a key counts again.
    keys.press("KeyF", "f");
    EXPECT_EQ(codesDown(keys), std::vector<int>{'F'});
}

// A finger's control names its key by KeyboardEvent.code; the program tests the code's key.
TEST(WebKeymapTest, AControlsCodeIsTheVirtualKeyTheProgramTests) {
    const std::pair<const char*, int> cases[] = {
        {"Enter", VK_RETURN},
        {"NumpadEnter", VK_RETURN},
        {"Escape", VK_ESCAPE},
        {"Space", VK_SPACE},
        {"ArrowLeft", VK_LEFT},
        {"Numpad8", VK_UP},
        {"ArrowRight", VK_RIGHT},
        {"ArrowDown", VK_DOWN},
        {"ShiftRight", VK_RSHIFT},
        {"KeyA", 'A'},
        {"KeyZ", 'Z'},
        {"ShiftLeft", 0},
        {"Digit1", 0},
        {"Key", 0},
    };
    for (const auto& [code, vk] : cases) EXPECT_EQ(virtualKeyOf(code), vk) << code;
}

}  // namespace
