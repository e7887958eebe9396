// The world-to-screen mapping and its inverse for the mouse.
#include "render/view.h"

ScreenPoint screenToWorld(double x, double y) {
    return {(x - SCREEN_CENTER_X - viewOffsetX) * mapScale + SCREEN_CENTER_X,
            (y - SCREEN_CENTER_Y - viewOffsetY) * mapScale + SCREEN_CENTER_Y};
}
