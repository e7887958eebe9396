// Key, cursor and sleep seams as the shell's tests drive them.

#include "platform/input.h"

#include <gtest/gtest.h>

#include <vector>

#include "platform/testing.h"

namespace {

class InputTest : public ::testing::Test {
   protected:
    void SetUp() override { setHeadless(true); }
    void TearDown() override {
        useScriptedInput(nullptr);
        recordSleeps(nullptr);
    }
};

bool down(int vk) {
    return (GetAsyncKeyState(vk) & 0x8000) != 0;
}

TEST_F(InputTest, ScriptedKeysAndCursor) {
    ScriptedInput input;
    input.keysDown = {VK_RSHIFT, VK_RIGHT, 0x57};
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

    input.keysDown = {VK_LBUTTON};  // each turn may change the script
    EXPECT_TRUE(down(VK_LBUTTON));
    EXPECT_FALSE(down(VK_RSHIFT));
    EXPECT_FALSE(down(0x10));

    useScriptedInput(nullptr);  // headless without a script: nothing is down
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

}  // namespace
