#include "world/world.h"

Sun sun;
std::vector<Planet> planets;
std::vector<BlackHole> blackHoles;
double G = 0;
double timeStep = 0.0001;
double timeScale = 50.0;
double scale = 0.3;
double mapScale = 1.0;
double viewOffsetX = 0.0;
double viewOffsetY = 0.0;
int planetCount = 7;
bool menuOpen = false;
bool manualOpen = false;
bool paused = false;
int selectedPlanet = -1;
bool placingBlackHole = false;

void initSun() {
    sun.x = 400;
    sun.y = 300;
    sun.radius = 25 * scale;
    sun.mass = 10000;
    sun.color = 0x55FFFF;
}

void initBlackHoles() { blackHoles.clear(); }

void clearBlackHoles() { blackHoles.clear(); }

int countActiveBlackHoles() {
    int activeBH = 0;
    for (const BlackHole& bh : blackHoles) {
        if (bh.active) {
            activeBH++;
        }
    }
    return activeBH;
}

void resetWorldGlobals() {
    sun = Sun{};
    planets.clear();
    blackHoles.clear();
    G = 0;
    timeStep = 0.0001;
    timeScale = 50.0;
    scale = 0.3;
    mapScale = 1.0;
    viewOffsetX = 0.0;
    viewOffsetY = 0.0;
    planetCount = 7;
    menuOpen = false;
    manualOpen = false;
    paused = false;
    selectedPlanet = -1;
    placingBlackHole = false;
}
