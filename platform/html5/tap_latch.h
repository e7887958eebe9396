// Fingers' presses as the program reads them (private to the platform layer). The program polls
// its keys once a turn, so a finger's tap of 30 ms would mostly fall between two polls and never
// act; a press made by a finger is therefore held for the program until it has been read through
// one whole turn, and a finger that stays down longer holds it as long as it stays.
#pragma once

#include <array>
#include <cstdint>

// The rule, worked out from how a turn reads its input. A turn tests its keys in a fixed order
// (the global keys, then the menu's controls, then the menu's [+]/[-] while it draws) and presents
// its frame at the end; the page's events, fingers included, arrive only while the program
// sleeps, which is at the end of a turn (5 ms) or after a key that acted (100-300 ms), in the
// middle of one. A key may be tested more than once a turn (S pans and grows the Sun, the left
// button picks, places and presses [+]), each test a place of its own in the turn.
//
// A finger's press that arrives after the turn has tested its key k times stays down for the
// rest of that turn and for the first k tests of the key in the next one: one whole turn of
// tests, starting where it came in. So every place that tests the key sees the press exactly
// once: a tap on [+] in the menu is seen by the picking row (which sleeps 200 ms) and by the
// button test after it in the same turn; a tap on B during the picking row's sleep is seen by
// B's row after it and released when that turn ends; a tap during a sleep after the key's own
// row waits for that row in the next turn. A press that comes in between turns (k = 0) is thus
// released when the next turn ends.
class TapLatch {
   public:
    // A finger pressed the key or button with virtual-key code `vk` (0-255).
    void press(int vk);
    // The finger lifted: the key stays down until the press has been read through a turn.
    void lift(int vk);
    // The program tests `vk` now: whether a finger holds it down for the program.
    bool read(int vk);
    // The turn's frame is presented: a turn has ended.
    void endTurn();
    // Nothing held any more (the page lost the focus, or the fingers' controls were hidden).
    void releaseAll();
    // Turns ended so far.
    std::uint64_t turns() const { return turn_; }

   private:
    struct Key {
        bool finger = false;      // a finger is on it
        bool latched = false;     // a press not yet read through a whole turn
        std::uint64_t since = 0;  // the turn the press came in
        int readsBefore = 0;      // the key's tests in that turn before it came in
        int reads = 0;            // the key's tests in the present turn
    };
    std::array<Key, 256> keys_{};
    std::uint64_t turn_ = 0;
};
