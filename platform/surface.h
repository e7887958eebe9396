// The size of the drawing surface, in pixels; the window shows it unscaled.
#pragma once

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
