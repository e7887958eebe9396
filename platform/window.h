// The window shared by the drawing and the input side of the platform layer (private).
#pragma once

struct SDL_Window;

// The open window, or nullptr when headless or before initgraph.
SDL_Window* platformWindow();

// Handles every pending window event; a close request ends the process with status 0.
void pumpWindowEvents();

// Ends the process at once with status 0, without running destructors: the trails may hold
// gigabytes, and nothing needs saving.
[[noreturn]] void exitOnClose();
