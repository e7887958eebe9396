// Presenting at most once per display refresh. A copy to the screen may cost milliseconds (a
// renderer on a machine without a GPU), and the screen shows at most one picture a refresh
// anyway: a frame presented less than a refresh after the one shown last is kept instead, and
// replaced by any newer one. The kept frame is a copy, because the program may sleep halfway
// through drawing the next one, and a sleep shows the kept frame once it is due.
//
// The time a copy to the screen takes counts toward the sleep that follows it, as a browser's
// page is shown while the page's timer runs: a turn takes its drawing and its sleep, however
// slow the screen, as long as presenting takes less than the sleep.
#include "platform/core/pacing.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <utility>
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
    Nanoseconds presenting{0};         // spent presenting since the last sleep
    Nanoseconds* testClock = nullptr;  // useTestClock
    Nanoseconds testPresentCost{0};    // how far a present moves the test clock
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
    if (pace.testClock != nullptr)
        *pace.testClock += pace.testPresentCost;
    pace.presenting += now() - t;
    pace.lastShown = t;
    pace.shownOnce = true;
}

// A sleep of `ms` through the backend, or for a recorded sleep only the test clock moving on.
void pause(int ms, bool recorded) {
    if (!recorded)
        backendSleep(ms);
    else if (pace.testClock != nullptr)
        *pace.testClock += std::chrono::milliseconds(ms);
}

// Sleeps until `deadline`, to the nearest millisecond.
void sleepUntil(Nanoseconds deadline, bool recorded) {
    const auto left = std::chrono::round<std::chrono::milliseconds>(deadline - now()).count();
    if (left > 0)
        pause(static_cast<int>(left), recorded);
}

void showKept() {
    pace.waiting = false;
    show(pace.kept.data(), now());
}

}  // namespace

void useTestClock(std::chrono::nanoseconds* clock) {
    pace.testClock = clock;
}

void setTestPresentCost(std::chrono::nanoseconds cost) {
    pace.testPresentCost = cost;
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

void sleepPaced(int ms, bool recorded) {
    if (refreshInterval() == Nanoseconds{0} || !backendWindowOpen()) {
        pause(ms, recorded);  // a sleep of 0 too: in the browser it hands the page back
        return;
    }
    // The time spent presenting since the last sleep is taken off this one: after a turn's
    // single present, the sleep ends `ms` after that present began.
    const Nanoseconds deadline =
        now() + std::chrono::milliseconds(ms) - std::exchange(pace.presenting, Nanoseconds{0});
    if (pace.waiting) {
        // Sleep until the kept frame is due and show it; a sleep that ends before then leaves
        // it to the next present.
        const Nanoseconds due = now() + std::max(untilDue(now()), Nanoseconds{0});
        if (due <= deadline) {
            // Not before it is due: the rest of the millisecond is slept too.
            sleepUntil(due + std::chrono::microseconds(500), recorded);
            showKept();
        }
    }
    sleepUntil(deadline, recorded);
    pace.presenting = Nanoseconds{0};
}
