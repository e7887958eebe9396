// The surface written to a PNG file through SDL2_image (tests, the screenshot tool).
#include <SDL.h>
#include <SDL_image.h>

#include "platform/graphics.h"
#include "platform/surface.h"
#include "platform/testing.h"

bool saveSurfacePng(const char* path) {
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormatFrom(surfacePixels(), WIDTH, HEIGHT, 32,
                                                        WIDTH * 4, SDL_PIXELFORMAT_RGB888);
    if (s == nullptr)
        return false;
    const bool ok = IMG_SavePNG(s, path) == 0;
    SDL_FreeSurface(s);
    return ok;
}
