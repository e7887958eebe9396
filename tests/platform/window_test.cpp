// The window as a desktop program's: its caption from the program file's name, resizable, and
// text input off. On SDL's dummy video driver, so no display is needed; what only an X11
// window manager sees (the frame hints, the activation) is checked by the window test.

#include "platform/sdl/window.h"

#include <SDL.h>
#include <gtest/gtest.h>

#include <cerrno>  // program_invocation_short_name

#include "platform/core/caption.h"
#include "platform/graphics.h"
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

}  // namespace
