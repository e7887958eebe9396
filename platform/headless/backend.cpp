// The backend without a window, for tests, benchmarks and tools: the surface lives in memory
// only, no key is ever down and a sleep only sleeps. The smallest complete backend.
#include "platform/core/backend.h"

#include <chrono>
#include <thread>

bool backendWindowOpen() {
    return false;
}

// There is no window to open: initgraph leaves the program with its surface in memory.
void backendOpenWindow(int /*width*/, int /*height*/) {}

void backendPresent(const std::uint32_t* /*pixels*/) {}

double backendRefreshRate() {
    return 0;
}

void backendPumpEvents() {}

bool backendKeyDown(int /*vk*/) {
    return false;
}

ClientPoint backendCursor() {
    return {};
}

void backendSleep(int ms) {
    std::this_thread::sleep_for(std::chrono::milliseconds(ms));
}
