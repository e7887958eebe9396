// Keyboard, mouse and sleep as the program polls them: the window backend's, or the scripted
// input and the sleep recorder of tests.
#include "platform/input.h"

#include <vector>

#include "platform/core/backend.h"
#include "platform/core/pacing.h"
#include "platform/testing.h"

namespace {

struct InputState {
    ScriptedInput* scripted = nullptr;
    std::vector<int>* sleeps = nullptr;
};

InputState in;

bool scriptedDown(const ScriptedInput& s, int vk) {
    if (s.keysDown.count(vk) != 0)
        return true;
    return vk == VK_SHIFT && (s.keysDown.count(VK_LSHIFT) != 0 || s.keysDown.count(VK_RSHIFT) != 0);
}

}  // namespace

void useScriptedInput(ScriptedInput* input) {
    in.scripted = input;
}

void recordSleeps(std::vector<int>* sleeps) {
    in.sleeps = sleeps;
}

std::int16_t GetAsyncKeyState(int vk) {
    constexpr std::int16_t DOWN = INT16_MIN;  // the most significant bit
    if (in.scripted != nullptr)
        return scriptedDown(*in.scripted, vk) ? DOWN : 0;
    if (!backendWindowOpen())
        return 0;
    backendPumpEvents();
    return backendKeyDown(vk) ? DOWN : 0;
}

POINT getCursorClientPos() {
    if (in.scripted != nullptr)
        return in.scripted->cursor;
    if (!backendWindowOpen())
        return {};
    const ClientPoint p = backendCursor();
    return {p.x, p.y};
}

void Sleep(int ms) {
    if (in.sleeps != nullptr)
        in.sleeps->push_back(ms);
    // Through the backend with or without a window: in the browser only the backend can sleep
    // (a sleep there hands the page back to the browser until it ends).
    sleepPaced(ms, in.sleeps != nullptr);
}
