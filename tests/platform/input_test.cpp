// Key, cursor and sleep seams as the shell's tests drive them.

#include "platform/input.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "platform/sdl/keymap.h"
#include "platform/testing.h"

namespace {

// Checks input at two levels. The fixture tests go through the program's own calls,
// GetAsyncKeyState, getCursorClientPos and Sleep, with a script or a recorder in place of the real
// devices; TearDown detaches both so that nothing carries over into the next test. The VirtualKeys
// tests skip that layer and hand virtualKeyDown a made-up SDL key array, or ask virtualButtonMask
// for a button's mask.
class InputTest : public ::testing::Test {
   protected:
    void SetUp() override { setOffscreen(true); }
    void TearDown() override {
        useScriptedInput(nullptr);
        recordSleeps(nullptr);
    }
};

// The high bit of the 16-bit result means the key is down now; the other bits are ignored.
bool down(int vk) {
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

TEST_F(InputTest, ScriptedKeysAndCursor) {
    ScriptedInput input;
    input.keysDown = {VK_RSHIFT, VK_RIGHT, 0x57};
    // Left of and below the 800 x 600 surface: the position must come back as it is, not clamped
    // to the window.
    input.cursor = {-20, 650};
    useScriptedInput(&input);
    EXPECT_TRUE(down(VK_RSHIFT));
    EXPECT_TRUE(down(VK_RIGHT));
    EXPECT_TRUE(down(0x57));
    EXPECT_FALSE(down(VK_LSHIFT));
    EXPECT_FALSE(down(VK_LEFT));
    EXPECT_TRUE(down(0x10));  // either Shift
    EXPECT_EQ(getCursorClientPos().x, -20);
    EXPECT_EQ(getCursorClientPos().y, 650);

    // The script is read through the pointer at each query, so changing it needs no second
    // useScriptedInput call, but it must stay alive while it is in use.
    input.keysDown = {VK_LBUTTON};  // each turn may change the script
    EXPECT_TRUE(down(VK_LBUTTON));
    EXPECT_FALSE(down(VK_RSHIFT));
    EXPECT_FALSE(down(0x10));

    useScriptedInput(nullptr);  // off-screen without a script: nothing is down
    EXPECT_EQ(GetAsyncKeyState(VK_LBUTTON), 0);
}

TEST_F(InputTest, SleepRecorderRecordsInsteadOfSleeping) {
    std::vector<int> sleeps;
    recordSleeps(&sleeps);
    Sleep(300);
    Sleep(5);
    Sleep(200);
    EXPECT_EQ(sleeps, (std::vector<int>{300, 5, 200}));
}

// SDL's keyboard state with the given scancodes down.
struct Keyboard {
    // One byte per scancode, as SDL's own state array has it; the braces zero them all, so only
    // the listed keys are down.
    std::array<std::uint8_t, SDL_NUM_SCANCODES> keys{};
    explicit Keyboard(std::initializer_list<SDL_Scancode> down) {
        for (SDL_Scancode s : down) keys[s] = 1;
    }
    bool has(int vk, bool numLock) const {
        return virtualKeyDown(vk, keys.data(), static_cast<int>(keys.size()), numLock);
    }
};

TEST(VirtualKeys, KeypadArrowsAreArrowKeysOnlyWithNumLockOff) {
    struct Arrow {
        int vk;
        SDL_Scancode key;
        SDL_Scancode keypad;
    };
    const Arrow arrows[] = {{VK_UP, SDL_SCANCODE_UP, SDL_SCANCODE_KP_8},
                            {VK_DOWN, SDL_SCANCODE_DOWN, SDL_SCANCODE_KP_2},
                            {VK_LEFT, SDL_SCANCODE_LEFT, SDL_SCANCODE_KP_4},
                            {VK_RIGHT, SDL_SCANCODE_RIGHT, SDL_SCANCODE_KP_6}};
    // Every pressed arrow is tested against all four codes, so a swapped row fails twice: the
    // right code is missing and a wrong one is set.
    for (const Arrow& pressed : arrows) {
        const Keyboard keypad{pressed.keypad};
        const Keyboard key{pressed.key};
        for (const Arrow& tested : arrows) {
            const bool same = tested.vk == pressed.vk;
            EXPECT_EQ(keypad.has(tested.vk, false), same)
                << tested.vk << " by keypad " << pressed.keypad;
            // With Num Lock on, a keypad key must not even count as its own arrow.
            EXPECT_FALSE(keypad.has(tested.vk, true))
                << tested.vk << " by keypad " << pressed.keypad;
            EXPECT_EQ(key.has(tested.vk, true), same) << tested.vk << " by key " << pressed.key;
            EXPECT_EQ(key.has(tested.vk, false), same) << tested.vk << " by key " << pressed.key;
        }
    }
}

TEST(VirtualKeys, EnterAndTheShiftKeys) {
    // Unlike the keypad arrows, these keys must give the same answer in both Num Lock states.
    for (bool numLock : {false, true}) {
        EXPECT_TRUE(Keyboard{SDL_SCANCODE_KP_ENTER}.has(VK_RETURN, numLock));
        EXPECT_TRUE(Keyboard{SDL_SCANCODE_RETURN}.has(VK_RETURN, numLock));
        EXPECT_TRUE(Keyboard{SDL_SCANCODE_RSHIFT}.has(VK_RSHIFT, numLock));
        EXPECT_FALSE(Keyboard{SDL_SCANCODE_LSHIFT}.has(VK_RSHIFT, numLock));
        EXPECT_FALSE(Keyboard{SDL_SCANCODE_RSHIFT}.has(VK_LSHIFT, numLock));
        EXPECT_FALSE(Keyboard{SDL_SCANCODE_KP_8}.has(0x38, numLock));  // the keypad is no digit row
    }
}

// The codes as the desktop API defines them, written out here so that a wrong value in
// platform/input.h fails as well as a wrong row of the mapping.
TEST(VirtualKeys, MouseButtonsAreSdlsButtonsAndKeysAreNone) {
    struct Case {
        int vk;
        std::uint32_t mask;
    };
    // The numbering differs between the two: code 0x02 is the right button and 0x04 the middle
    // one, while SDL's mask is 4 for right and 2 for middle. Passing the code through as a mask
    // would swap them. Codes of keyboard keys give 0.
    const Case cases[] = {{0x01, SDL_BUTTON_LMASK},
                          {0x02, SDL_BUTTON_RMASK},
                          {0x04, SDL_BUTTON_MMASK},
                          {VK_RETURN, 0},
                          {VK_SHIFT, 0},
                          {0x57, 0}};
    for (const Case& c : cases) EXPECT_EQ(virtualButtonMask(c.vk), c.mask) << c.vk;
}

}  // namespace
