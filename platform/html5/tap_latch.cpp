// Fingers' presses held until the program has read them through one whole turn.
#include "platform/html5/tap_latch.h"

namespace {

bool valid(int vk) {
    return vk >= 0 && vk < 256;
}

}  // namespace

void TapLatch::press(int vk) {
    if (!valid(vk))
        return;
    Key& k = keys_[vk];
    k.finger = true;
    k.latched = true;
    k.since = turn_;
    k.readsBefore = k.reads;
}

void TapLatch::lift(int vk) {
    if (valid(vk))
        keys_[vk].finger = false;
}

bool TapLatch::read(int vk) {
    if (!valid(vk))
        return false;
    Key& k = keys_[vk];
    // The next turn's tests up to the place where the press came in have seen it: released.
    if (k.latched && turn_ > k.since && k.reads >= k.readsBefore)
        k.latched = false;
    k.reads++;
    return k.finger || k.latched;
}

void TapLatch::endTurn() {
    for (Key& k : keys_) {
        // A press that came in before the turn's first test of its key, or one whose next turn
        // tested the key fewer times (another mode), has had its whole turn.
        if (k.latched && (k.readsBefore == 0 || turn_ > k.since))
            k.latched = false;
        k.reads = 0;
    }
    turn_++;
}

void TapLatch::releaseAll() {
    for (Key& k : keys_) {
        k.finger = false;
        k.latched = false;
    }
}
