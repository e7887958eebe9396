// The window shared by the drawing and the input side of the platform layer (private).
#pragma once

#include <cstdint>
#include <string>

struct SDL_Window;

// The open window, or nullptr when headless or before initgraph.
SDL_Window* platformWindow();

// Opens the width x height window as a desktop program's main window: captioned with the
// program file's name, resizable but without a maximise box, text input off, brought to the
// top and activated. The process ends with a message and status 1 when it cannot be opened.
void openWindow(int width, int height);

// Shows `pixels` (WIDTH x HEIGHT, 0x00RRGGBB, as the surface stores them) unscaled at the
// window's top-left; the rest of a larger window is black.
void presentSurface(const std::uint32_t* pixels);

// Closes the window and SDL's video (tests only; the program's window lives until the end).
void closeWindow();

// The window's caption for a program started as `path`: the file's name without its directory
// and without its extension. A name whose only dot leads it ("./.quill") keeps that dot.
std::string windowCaption(const char* path);

// Handles every pending window event; a close request ends the process with status 0.
void pumpWindowEvents();

// Ends the process at once with status 0, without running destructors: the trails may hold
// gigabytes, and nothing needs saving.
[[noreturn]] void exitOnClose();
