/* Waits until a window shows a picture: grabs the window's client area from the X server every
 * 50 ms and compares it, pixel for pixel, with a PNG file, in a region or whole (then the sizes
 * must agree too). Exit status 0 when they match within the time given, 1 when they do not
 * (the last grab is then written to FAILED.png, if named), 2 on a usage or file error.
 * Usage: xmatch WINDOW-ID PICTURE.png SECONDS [WxH+X+Y] [FAILED.png] */
#include <SDL.h>
#include <SDL_image.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now(void) {
    struct timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return (double)t.tv_sec + (double)t.tv_nsec / 1e9;
}

/* The channel of a pixel under an X colour mask, as 8 bits. */
static unsigned channel(unsigned long pixel, unsigned long mask) {
    int shift = 0;
    while (mask != 0 && (mask & 1) == 0) {
        mask >>= 1;
        ++shift;
    }
    return (unsigned)((pixel >> shift) & mask) & 0xFFu;
}

static int grab_matches(Display* display, Window window, SDL_Surface* picture, int x0, int y0,
                        int w, int h, int whole, SDL_Surface** last) {
    XWindowAttributes attrs;
    if (!XGetWindowAttributes(display, window, &attrs) || attrs.map_state != IsViewable)
        return 0;
    if (whole && (attrs.width != picture->w || attrs.height != picture->h))
        return 0;
    if (x0 + w > attrs.width || y0 + h > attrs.height)
        return 0;
    XImage* image =
        XGetImage(display, window, x0, y0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (image == NULL)
        return 0;
    int same = 1;
    const Uint8* rows = (const Uint8*)picture->pixels;
    for (int y = 0; y < h && same; ++y) {
        const Uint32* row = (const Uint32*)(rows + (size_t)(y0 + y) * (size_t)picture->pitch);
        for (int x = 0; x < w; ++x) {
            unsigned long p = XGetPixel(image, x, y);
            Uint32 want = row[x0 + x] & 0xFFFFFFu; /* 0x00RRGGBB */
            Uint32 got = (channel(p, image->red_mask) << 16) |
                         (channel(p, image->green_mask) << 8) | channel(p, image->blue_mask);
            if (got != want) {
                same = 0;
                break;
            }
        }
    }
    if (!same && last != NULL) {
        if (*last == NULL)
            *last = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGB888);
        if (*last != NULL) {
            for (int y = 0; y < h; ++y) {
                Uint32* out =
                    (Uint32*)((Uint8*)(*last)->pixels + (size_t)y * (size_t)(*last)->pitch);
                for (int x = 0; x < w; ++x) {
                    unsigned long p = XGetPixel(image, x, y);
                    out[x] = (channel(p, image->red_mask) << 16) |
                             (channel(p, image->green_mask) << 8) | channel(p, image->blue_mask);
                }
            }
        }
    }
    XDestroyImage(image);
    return same;
}

int main(int argc, char** argv) {
    if (argc < 4 || argc > 6) {
        fprintf(stderr, "usage: %s WINDOW-ID PICTURE.png SECONDS [WxH+X+Y] [FAILED.png]\n",
                argv[0]);
        return 2;
    }
    Window window = (Window)strtoul(argv[1], NULL, 0);
    double seconds = atof(argv[3]);
    SDL_Surface* loaded = IMG_Load(argv[2]);
    if (loaded == NULL) {
        fprintf(stderr, "cannot read %s: %s\n", argv[2], IMG_GetError());
        return 2;
    }
    SDL_Surface* picture = SDL_ConvertSurfaceFormat(loaded, SDL_PIXELFORMAT_RGB888, 0);
    SDL_FreeSurface(loaded);
    if (picture == NULL)
        return 2;
    int x0 = 0, y0 = 0, w = picture->w, h = picture->h, whole = 1;
    if (argc >= 5 && argv[4][0] != '\0') {
        if (sscanf(argv[4], "%dx%d+%d+%d", &w, &h, &x0, &y0) != 4 || x0 < 0 || y0 < 0 || w <= 0 ||
            h <= 0 || x0 + w > picture->w || y0 + h > picture->h) {
            fprintf(stderr, "bad region %s\n", argv[4]);
            return 2;
        }
        whole = 0;
    }
    const char* failed = argc == 6 ? argv[5] : NULL;
    Display* display = XOpenDisplay(NULL);
    if (display == NULL) {
        fprintf(stderr, "cannot open display\n");
        return 2;
    }
    SDL_Surface* last = NULL;
    const double deadline = now() + seconds;
    for (;;) {
        if (grab_matches(display, window, picture, x0, y0, w, h, whole, failed ? &last : NULL))
            return 0;
        if (now() >= deadline)
            break;
        SDL_Delay(50);
    }
    if (failed != NULL && last != NULL)
        IMG_SavePNG(last, failed);
    return 1;
}
