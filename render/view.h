// The mapping between world coordinates and screen pixels: zoom by mapScale about the world
// point (400, 300), then pan by viewOffsetX / viewOffsetY screen pixels.
#pragma once

struct ScreenPoint {
    double x;
    double y;
};

ScreenPoint worldToScreen(double x, double y);
ScreenPoint screenToWorld(double x, double y);
