// The mapping between world coordinates and screen pixels: zoom by mapScale about the world
// point (SUN_X, SUN_Y) = (400, 300), then pan by viewOffsetX / viewOffsetY screen pixels. Both
// directions are evaluated in doubles; pixels are truncated only where a drawing call takes them.
#pragma once

#include "world/world.h"

struct ScreenPoint {
    double x;
    double y;
};

// The Sun's world position is the pivot of the zoom.
constexpr double SCREEN_CENTER_X = SUN_X;
constexpr double SCREEN_CENTER_Y = SUN_Y;

// Inline because every trail point of a frame goes through it.
inline ScreenPoint worldToScreen(double x, double y) {
    return {(x - SCREEN_CENTER_X) / mapScale + SCREEN_CENTER_X + viewOffsetX,
            (y - SCREEN_CENTER_Y) / mapScale + SCREEN_CENTER_Y + viewOffsetY};
}

// The exact inverse, for a cursor position in client pixels.
ScreenPoint screenToWorld(double x, double y);
