#include "render/view.h"

#include "world/world.h"

// The Sun's world position is the pivot of the zoom; the pan is added in screen pixels after it.
static constexpr double SCREEN_CENTER_X = 400.0;
static constexpr double SCREEN_CENTER_Y = 300.0;

ScreenPoint worldToScreen(double x, double y) {
    return {(x - SCREEN_CENTER_X) / mapScale + SCREEN_CENTER_X + viewOffsetX,
            (y - SCREEN_CENTER_Y) / mapScale + SCREEN_CENTER_Y + viewOffsetY};
}

ScreenPoint screenToWorld(double x, double y) {
    return {(x - SCREEN_CENTER_X - viewOffsetX) * mapScale + SCREEN_CENTER_X,
            (y - SCREEN_CENTER_Y - viewOffsetY) * mapScale + SCREEN_CENTER_Y};
}
