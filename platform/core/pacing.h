// Presenting at most once per display refresh: a frame presented sooner after the one shown last
// is kept, and the newest kept frame is shown at the next chance, in a later present or during
// a sleep, so a slow copy to the screen never slows the turns and the last frame before a pause
// still shows (private to the platform layer).
#pragma once

#include <cstdint>

// A window just opened: nothing shown in it yet, nothing waiting.
void startPacing();

// Shows the complete frame `pixels` (WIDTH x HEIGHT) now, or keeps a copy to show within one
// refresh.
void presentPaced(const std::uint32_t* pixels);

// Sleeps `ms` milliseconds through the backend, showing a kept frame as soon as it is due; the
// time spent presenting since the last sleep counts toward it. A `recorded` sleep (the test
// recorder's) only moves the test clock on, if one is set.
void sleepPaced(int ms, bool recorded);
