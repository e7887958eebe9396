// The program without a window or a user, for tests, benchmarks, fuzzers and tools, which link
// the headless backend: the surface in memory only, scripted keys and cursor, pauses recorded
// instead of slept. Builds on the platform layer (quillmere_platform).
#pragma once

#include <vector>

#include "platform/graphics.h"
#include "platform/surface.h"
#include "platform/testing.h"

// Opens the 800 x 600 surface in memory, once per process (off-screen as well, so that no window
// opens even beside a window backend); later calls leave it as it is, so a caller that wants
// black pixels and the initial drawing state calls resetDrawState.
inline void openHeadlessSurface() {
    static const bool opened = [] {
        setOffscreen(true);
        initgraph(WIDTH, HEIGHT, 0);
        return true;
    }();
    (void)opened;
}

// The headless surface, with every key test and the cursor read from `input` and every pause
// appended to `sleeps` and not slept; both must live as long as turns are played.
inline void openHeadlessProgram(ScriptedInput& input, std::vector<int>& sleeps) {
    openHeadlessSurface();
    BeginBatchDraw();
    useScriptedInput(&input);
    recordSleeps(&sleeps);
}
