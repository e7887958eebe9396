// Presenting at most once per display refresh. A copy to the screen may cost milliseconds (a
// renderer on a machine without a GPU), and the screen shows at most one picture a refresh
// anyway: a frame presented less than a refresh after the one shown last is kept instead, and
// replaced by any newer one. The kept frame is a copy, because the program may sleep halfway
// through drawing the next one, and a sleep shows the kept frame once it is due.
#include "platform/core/pacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <vector>

#include "platform/core/backend.h"
#include "platform/surface.h"
#include "platform/testing.h"

namespace {

using Nanoseconds = std::chrono::nanoseconds;

struct PacingState {
    std::vector<std::uint32_t> kept;  // the newest frame not shown yet, when `waiting`
    bool waiting = false;
    bool shownOnce = false;
    Nanoseconds lastShown{0};
    Nanoseconds* testClock = nullptr;  // useTestClock
};

PacingState pace;

Nanoseconds now() {
    if (pace.testClock != nullptr)
        return *pace.testClock;
    return std::chrono::duration_cast<Nanoseconds>(
        std::chrono::steady_clock::now().time_since_epoch());
}

// The time between two pictures of the display; zero when the backend needs no pacing.
Nanoseconds refreshInterval() {
    const double hz = backendRefreshRate();
    if (!(hz > 0))
        return Nanoseconds{0};
    return Nanoseconds{std::llround(1e9 / hz)};
}

// How long until a frame may be shown; zero or less when it may be shown now.
Nanoseconds untilDue(Nanoseconds t) {
    if (!pace.shownOnce)
        return Nanoseconds{0};
    return pace.lastShown + refreshInterval() - t;
}

void show(const std::uint32_t* pixels, Nanoseconds t) {
    backendPresent(pixels);
    pace.lastShown = t;
    pace.shownOnce = true;
}

void showKept() {
    pace.waiting = false;
    show(pace.kept.data(), now());
}

}  // namespace

void useTestClock(std::chrono::nanoseconds* clock) {
    pace.testClock = clock;
}

void startPacing() {
    pace.waiting = false;
    pace.shownOnce = false;
}

void presentPaced(const std::uint32_t* pixels) {
    const Nanoseconds t = now();
    if (untilDue(t) <= Nanoseconds{0}) {
        pace.waiting = false;
        show(pixels, t);
        return;
    }
    pace.kept.resize(static_cast<std::size_t>(WIDTH) * HEIGHT);
    std::copy(pixels, pixels + pace.kept.size(), pace.kept.begin());
    pace.waiting = true;
}

void sleepPaced(int ms) {
    if (pace.waiting && backendWindowOpen()) {
        // Sleep until the kept frame is due, show it, and sleep the rest; a sleep that ends
        // before then leaves it to the next present.
        const auto due = std::chrono::ceil<std::chrono::milliseconds>(untilDue(now())).count();
        if (due <= ms) {
            const int first = static_cast<int>(std::max<long long>(due, 0));
            if (first > 0)
                backendSleep(first);
            showKept();
            ms -= first;
        }
    }
    if (ms > 0)
        backendSleep(ms);
}

void sleptRecorded(int ms) {
    if (pace.testClock != nullptr)
        *pace.testClock += std::chrono::milliseconds(ms);
    if (pace.waiting && backendWindowOpen() && untilDue(now()) <= Nanoseconds{0})
        showKept();
}
