// The window as a desktop program's: its caption from the program file's name, resizable, and
// text input off; frames presented at most once per display refresh, the newest shown at the
// next chance. On SDL's dummy video driver, so no display is needed; what only an X11 window
// manager sees (the frame hints, the activation) is checked by the window test.

#include "platform/sdl/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>  // program_invocation_short_name
#include <chrono>
#include <vector>

#include "platform/core/caption.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "platform/testing.h"

namespace {

TEST(WindowCaption, IsTheFileNameWithoutDirectoryOrExtension) {
    struct Case {
        const char* path;
        const char* caption;
    };
    const Case cases[] = {
        {"quillmere", "quillmere"},
        {"/usr/bin/quillmere", "quillmere"},
        {"./build/release/quillmere", "quillmere"},
        {"/opt/orbits.v2/sandbox", "sandbox"},  // a dot in a folder's name is no extension
        {"archive.tar.gz", "archive.tar"},      // only the last extension goes
        {"/home/li/bin/引力.run", "引力"},
        {"./.quill", ".quill"},  // a leading dot marks a hidden file, not an extension
        {"", "quillmere"},
        {"/usr/bin/", "quillmere"},
        {nullptr, "quillmere"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(windowCaption(c.path), c.caption) << (c.path != nullptr ? c.path : "(null)");
    }
}

class WindowTest : public ::testing::Test {
   protected:
    void SetUp() override {
        SDL_SetHint(SDL_HINT_VIDEODRIVER, "dummy");
        setOffscreen(false);
    }
    void TearDown() override {
        closeWindow();
        setOffscreen(true);
    }
};

TEST_F(WindowTest, OpensResizableWithTheProgramsNameAndNoTextInput) {
    initgraph(WIDTH, HEIGHT, 0);
    SDL_Window* window = platformWindow();
    ASSERT_NE(window, nullptr);
    EXPECT_STREQ(SDL_GetWindowTitle(window), program_invocation_short_name);
    const Uint32 flags = SDL_GetWindowFlags(window);
    EXPECT_NE(flags & SDL_WINDOW_RESIZABLE, 0u);
    EXPECT_NE(flags & SDL_WINDOW_SHOWN, 0u);
    EXPECT_EQ(flags & (SDL_WINDOW_MAXIMIZED | SDL_WINDOW_FULLSCREEN), 0u);
    int w = 0, h = 0;
    SDL_GetWindowSize(window, &w, &h);
    EXPECT_EQ(w, WIDTH);
    EXPECT_EQ(h, HEIGHT);
    // An input method must not get the letter keys for composing text.
    EXPECT_FALSE(SDL_IsTextInputActive());
}

constexpr COLORREF rgb(std::uint32_t r, std::uint32_t g, std::uint32_t b) {
    return r | g << 8 | b << 16;
}

// The colour the window shows at surface pixel (x, y), as the program names colours.
COLORREF shownAt(int x, int y) {
    SDL_Renderer* renderer = SDL_GetRenderer(platformWindow());
    const SDL_Rect one{x, y, 1, 1};
    Uint32 pixel = 0;  // 0x00RRGGBB
    if (renderer == nullptr ||
        SDL_RenderReadPixels(renderer, &one, SDL_PIXELFORMAT_RGB888, &pixel, 4) != 0) {
        ADD_FAILURE() << "cannot read the window: " << SDL_GetError();
    }
    return rgb((pixel >> 16) & 0xFF, (pixel >> 8) & 0xFF, pixel & 0xFF);
}

// Draws a whole frame of one colour, as far as `bottom`.
void paint(COLORREF colour, int bottom = HEIGHT - 1) {
    setfillcolor(colour);
    setlinecolor(colour);
    fillrectangle(0, 0, WIDTH - 1, bottom);
}

constexpr COLORREF RED = rgb(255, 0, 0), BLUE = rgb(0, 0, 255), GREEN = rgb(0, 255, 0),
                   WHITE = rgb(255, 255, 255), YELLOW = rgb(255, 255, 0), CYAN = rgb(0, 255, 255);
constexpr COLORREF NOTHING = 0xFFFFFFFF;  // no frame drawn in the step

// On a test clock that stands still but for the steps' own moves, the recorded sleeps and the
// presents' cost, so the steps decide exactly how much of a refresh (1/60 s on the dummy driver)
// lies between two presents, and how long a sleep lasts.
class PacedWindowTest : public WindowTest {
   protected:
    void SetUp() override {
        WindowTest::SetUp();
        useTestClock(&clock);
        recordSleeps(&sleeps);
        initgraph(WIDTH, HEIGHT, 0);
    }
    void TearDown() override {
        setTestPresentCost(std::chrono::nanoseconds{0});
        recordSleeps(nullptr);
        useTestClock(nullptr);
        WindowTest::TearDown();
    }
    std::chrono::nanoseconds clock = std::chrono::seconds(1);
    std::vector<int> sleeps;
};

TEST_F(PacedWindowTest, PresentsAtMostOncePerRefreshAndTheNewestFrameAtTheNextChance) {
    struct Step {
        const char* what;
        int advanceMs;   // the clock moves on first
        COLORREF drawn;  // a frame of that colour drawn (or NOTHING) ...
        bool presented;  // ... and presented
        int sleepMs;     // then a sleep (0: none)
        COLORREF shown;  // what the window shows after the step
    };
    const Step steps[] = {
        {"a frame long after the last one shows at once", 1000, RED, true, 0, RED},
        {"a second frame within the same refresh waits", 0, BLUE, true, 0, RED},
        {"a newer one takes the waiting one's place", 5, GREEN, true, 0, RED},
        {"a sleep that ends before the refresh leaves it waiting", 0, NOTHING, false, 5, RED},
        {"a sleep past the refresh shows the newest frame, not the one being drawn", 0, WHITE,
         false, 13, GREEN},
        {"a frame right after that one waits again", 0, YELLOW, true, 0, GREEN},
        {"a frame a refresh later shows at once, the waiting one dropped", 17, CYAN, true, 0, CYAN},
        {"a sleep with nothing waiting shows nothing new", 0, WHITE, false, 300, CYAN},
    };
    for (const Step& step : steps) {
        clock += std::chrono::milliseconds(step.advanceMs);
        if (step.drawn != NOTHING)
            paint(step.drawn,
                  step.presented ? HEIGHT - 1 : HEIGHT / 2);  // half a frame, unfinished
        if (step.presented)
            FlushBatchDraw();
        if (step.sleepMs > 0)
            Sleep(step.sleepMs);
        EXPECT_EQ(shownAt(WIDTH / 2, HEIGHT / 4), step.shown) << step.what;
        EXPECT_EQ(shownAt(WIDTH / 2, HEIGHT * 3 / 4), step.shown) << step.what;
    }
}

// A slow screen does not slow the turns: the time a present takes counts toward the sleep after
// it, whether the frame showed in the present or during the sleep.
TEST_F(PacedWindowTest, TheTimeSpentPresentingCountsTowardTheSleepAfterIt) {
    struct Step {
        const char* what;
        int advanceMs;   // the clock moves on first
        int presentMs;   // what a present costs
        COLORREF drawn;  // a frame of that colour drawn and presented
        int sleepMs;
        int tookMs;      // how far the clock moved from the frame's present to the sleep's end
        COLORREF shown;  // what the window shows after the step
    };
    const Step steps[] = {
        {"a present of 3 ms leaves 2 of a 5 ms sleep", 1000, 3, RED, 5, 5, RED},
        {"a frame kept and shown during the sleep", 0, 3, BLUE, 20, 20, BLUE},
        {"a present longer than the sleep leaves none of it", 1000, 8, GREEN, 5, 8, GREEN},
        {"a sleep with nothing presented before it sleeps whole", 0, 8, NOTHING, 5, 5, GREEN},
    };
    for (const Step& step : steps) {
        clock += std::chrono::milliseconds(step.advanceMs);
        setTestPresentCost(std::chrono::milliseconds(step.presentMs));
        const std::chrono::nanoseconds start = clock;
        if (step.drawn != NOTHING) {
            paint(step.drawn);
            FlushBatchDraw();
        }
        Sleep(step.sleepMs);
        EXPECT_EQ(clock - start, std::chrono::milliseconds(step.tookMs)) << step.what;
        EXPECT_EQ(shownAt(WIDTH / 2, HEIGHT / 2), step.shown) << step.what;
    }
}

// With the system's clock and a real sleep: the frame that waited is on the screen when the
// program wakes.
TEST_F(WindowTest, ASleepShowsTheFrameThatWaited) {
    initgraph(WIDTH, HEIGHT, 0);
    Sleep(50);
    paint(RED);
    FlushBatchDraw();
    paint(BLUE);
    FlushBatchDraw();  // within a refresh of the red one, unless the machine stalled
    paint(WHITE, HEIGHT / 2);
    Sleep(50);
    EXPECT_EQ(shownAt(WIDTH / 2, HEIGHT / 4), BLUE);
    EXPECT_EQ(shownAt(WIDTH / 2, HEIGHT * 3 / 4), BLUE);
}

}  // namespace
