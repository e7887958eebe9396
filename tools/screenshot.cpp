// Draws the initial system (G = 100, seven planets) on the headless surface and writes it to
// the PNG file named on the command line; used for the README's picture.
#include <cstdio>

#include "platform/graphics.h"
#include "platform/testing.h"
#include "render/scene.h"
#include "world/catalogue.h"
#include "world/world.h"

int main(int argc, char** argv) {
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s OUTPUT.png\n", argv[0]);
        return 2;
    }
    setHeadless(true);
    initgraph(WIDTH, HEIGHT, 0);
    G = 100;
    planetCount = 7;
    initSun();
    initBlackHoles();
    initPlanets();
    drawScene();
    if (!saveSurfacePng(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
