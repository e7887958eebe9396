// The SDL window, shared by the SDL backend's files and its tests (private to the platform
// layer).
#pragma once

struct SDL_Window;

// The open window, or nullptr when off-screen or before initgraph.
SDL_Window* platformWindow();

// Closes the window and SDL's video (tests only; the program's window lives until the end).
void closeWindow();

// Ends the process at once with status 0, without running destructors: the trails may hold
// gigabytes, and nothing needs saving.
[[noreturn]] void exitOnClose();
