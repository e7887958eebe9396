// The whole state of the sandbox: the Sun, the bodies, the black holes, the settings and the
// mode flags. Every operation of the program reads and writes these globals directly.
#pragma once

#include <cstdint>
#include <vector>

using COLORREF = std::uint32_t;  // 0x00BBGGRR: red in the lowest byte.

struct Planet {
    double x = 0, y = 0;
    double vx = 0, vy = 0;
    double radius = 0;
    double mass = 0;
    COLORREF color = 0;
    std::vector<double> trailX;  // oldest first, one point per physics frame
    std::vector<double> trailY;  // always exactly as many points as trailX
    bool destroyed = false;
    bool isAsteroid = false;
};

struct Sun {
    double x = 0, y = 0;
    double radius = 0;
    double mass = 0;
    COLORREF color = 0;
};

struct BlackHole {
    double x = 0, y = 0;
    double radius = 0;  // capture radius, recomputed from the mass while it decays
    double mass = 0;
    bool active = false;  // once false it takes no further part and never comes back
    COLORREF color = 0;
};

constexpr int WIDTH = 800;
constexpr int HEIGHT = 600;
extern Sun sun;
extern std::vector<Planet> planets;
extern std::vector<BlackHole> blackHoles;
extern double G;
extern double timeStep;
extern double timeScale;
extern double scale;
extern double mapScale;
extern double viewOffsetX;
extern double viewOffsetY;
extern int planetCount;
constexpr double SOFTENING = 0.1;
extern bool menuOpen;
extern bool manualOpen;
extern bool paused;
extern int selectedPlanet;
extern bool placingBlackHole;
constexpr int MAX_TRAIL = 10000000;
constexpr int MAX_BLACK_HOLES = 100;

// Most entries `planets` may hold, destroyed bodies included.
constexpr int MAX_BODIES = 50;
// Room reserved in each new body's trail sequences.
constexpr int TRAIL_RESERVE = 10000;

// Sun at (400, 300) with radius 25 * scale, mass 10000, yellow; undoes any resizing.
void initSun();
// Both empty `blackHoles`, active and inactive entries alike.
void initBlackHoles();
void clearBlackHoles();

// The entries of `blackHoles` that are still active; only these count towards the limit.
int countActiveBlackHoles();

// Puts every global back to its value before start-up (for tests and the restart helpers).
void resetWorldGlobals();
