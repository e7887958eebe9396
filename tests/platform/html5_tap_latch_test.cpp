// A finger's press as the program polls it: held for one whole turn of the key's tests from
// where it came in, so that a tap of any length acts once, and a finger that stays holds the key.

#include <gtest/gtest.h>

#include <string>

#include "platform/html5/tap_latch.h"
#include "platform/input.h"

namespace {

// Plays `script` on one key: P a finger presses it, L the finger lifts, r the program tests it,
// | the turn's frame is presented. Gives what each test saw, 1 for down.
std::string play(TapLatch& latch, const std::string& script, int vk = 'F') {
    std::string seen;
    for (char c : script) {
        if (c == 'P')
            latch.press(vk);
        else if (c == 'L')
            latch.lift(vk);
        else if (c == 'r')
            seen += latch.read(vk) ? '1' : '0';
        else if (c == '|')
            latch.endTurn();
    }
    return seen;
}

TEST(WebTapLatchTest, EveryPlaceThatTestsTheKeySeesATapOnce) {
    struct Case {
        const char* what;
        const char* script;
        const char* seen;
    };
    const Case cases[] = {
        {"tap between turns", "PLr|r|r|", "100"},
        {"tap during a sleep before the key's row", "PLr|r|", "10"},
        {"tap during a sleep after the key's row", "rPL|r|r|", "010"},
        {"menu: picking and [+], tapped between turns", "PLrr|rr|", "1100"},
        {"menu: tapped after picking, before [+]", "rPLr|rr|rr|", "011000"},
        {"the next turn tests the key less often", "rrPL|r|r|", "0010"},
        {"a finger that stays holds the key", "Pr|r|r|Lr|r|", "11100"},
        {"lifted after its first turn", "Pr|Lr|", "10"},
        {"two taps in two turns", "PLr|PLr|r|", "110"},
        {"a turn that never tests the key", "PL||r|", "0"},
        {"a lift without a press", "Lr|", "0"},
    };
    for (const Case& c : cases) {
        TapLatch latch;
        EXPECT_EQ(play(latch, c.script), c.seen) << c.what;
    }
}

TEST(WebTapLatchTest, KeysAreHeldApartAndReleasedAllAtOnce) {
    TapLatch latch;
    latch.press('F');
    latch.lift('F');
    EXPECT_FALSE(latch.read('E'));
    latch.press(VK_LBUTTON);
    latch.releaseAll();
    EXPECT_FALSE(latch.read('F'));
    EXPECT_FALSE(latch.read(VK_LBUTTON));
    latch.press(-1);  // not a key: ignored
    EXPECT_FALSE(latch.read(-1));
    EXPECT_EQ(play(latch, "|||"), "");
    EXPECT_EQ(latch.turns(), 3u);
}

}  // namespace
