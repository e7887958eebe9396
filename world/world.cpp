// The globals with their start values, and the small world operations: the Sun, the black
// holes, and putting the view and modes back to their defaults.
#include "world/world.h"

// Holds the single shared state and the operations that put it back to known values. The scalars
// take their start values from START_VALUES both here and in the resets, so a changed default
// reaches both. After resetWorldGlobals the Sun is all zeros and G is 0, so both must be set again
// before planets are placed.
Sun sun;
std::vector<Planet> planets;
std::vector<BlackHole> blackHoles;
double G = START_VALUES.G;
double timeStep = START_VALUES.timeStep;
double timeScale = START_VALUES.timeScale;
double scale = START_VALUES.scale;
double mapScale = START_VALUES.mapScale;
double viewOffsetX = START_VALUES.viewOffsetX;
double viewOffsetY = START_VALUES.viewOffsetY;
int planetCount = START_VALUES.planetCount;
bool menuOpen = START_VALUES.menuOpen;
bool manualOpen = START_VALUES.manualOpen;
bool paused = START_VALUES.paused;
int selectedPlanet = START_VALUES.selectedPlanet;
bool placingBlackHole = START_VALUES.placingBlackHole;

void initSun() {
    sun.x = SUN_X;
    sun.y = SUN_Y;
    // Needs scale to be set already: 25 * 0.3 gives 7.5 world units.
    sun.radius = SUN_START_SIZE * scale;
    sun.mass = SUN_MASS;
    sun.color = SUN_COLOR;
}

void initBlackHoles() {
    clearBlackHoles();
}

void clearBlackHoles() {
    blackHoles.clear();
}

// Only builds the value; it neither appends it nor checks the limit on active holes. The radius
// comes to 1.5, where captureRadius would give 3 for the same mass.
BlackHole newBlackHole(double x, double y) {
    BlackHole bh;
    bh.x = x;
    bh.y = y;
    bh.radius = NEW_BLACK_HOLE_SIZE * scale;
    bh.mass = NEW_BLACK_HOLE_MASS;
    bh.active = true;
    return bh;
}

int countActiveBlackHoles() {
    int activeBH = 0;
    for (const BlackHole& bh : blackHoles) {
        if (bh.active) {
            activeBH++;
        }
    }
    return activeBH;
}

void resetViewAndModes() {
    viewOffsetX = START_VALUES.viewOffsetX;
    viewOffsetY = START_VALUES.viewOffsetY;
    mapScale = START_VALUES.mapScale;
    timeScale = START_VALUES.timeScale;
    paused = START_VALUES.paused;
    menuOpen = START_VALUES.menuOpen;
    manualOpen = START_VALUES.manualOpen;
    // An index kept across a rebuild could name another body or none.
    selectedPlanet = START_VALUES.selectedPlanet;
    placingBlackHole = START_VALUES.placingBlackHole;
}

void resetWorldGlobals() {
    sun = Sun{};
    planets.clear();
    blackHoles.clear();
    G = START_VALUES.G;
    timeStep = START_VALUES.timeStep;
    scale = START_VALUES.scale;
    planetCount = START_VALUES.planetCount;
    // Also drops the selection, which would otherwise point into the list just emptied.
    resetViewAndModes();
}
