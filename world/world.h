// The whole state of the sandbox: the Sun, the bodies, the black holes, the settings and the
// mode flags. Every operation of the program reads and writes these globals directly.
#pragma once

#include <vector>

#include "platform/color.h"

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
    // Never read: every black hole is drawn in the same fixed colours. Kept as the record's
    // documented field.
    COLORREF color = 0;
};

// The globals, each with its unit and the range the program keeps it in. World coordinates have
// the screen's orientation; at zoom 1 without pan one world unit is one pixel.

// Every field 0 until initSun; from then on at (SUN_X, SUN_Y) with mass SUN_MASS, its radius
// between SUN_MIN_SIZE and SUN_MAX_SIZE times `scale` (1.5 ... 30 world units).
extern Sun sun;
// Every body in creation order, destroyed ones included; at most MAX_BODIES entries. An index
// names the same body until the next restart.
extern std::vector<Planet> planets;
// Every black hole placed since the last clear, in placement order, inactive ones included; at
// most MAX_BLACK_HOLES of them active.
extern std::vector<BlackHole> blackHoles;
// Gravitational constant: 0 before start-up, then the corrected first answer, MIN_G ... MAX_G.
extern double G;
// Simulated time per physics frame at time speed 1: 0.0001, never changed.
extern double timeStep;
// Time-speed multiplier of timeStep, MIN_TIME_SCALE ... MAX_TIME_SCALE (0.01 ... 10000).
extern double timeScale;
// The size unit, 0.3, never changed: radii, catalogue distances and distance thresholds are
// multiples of it.
extern double scale;
// Zoom in world units per screen pixel, MIN_MAP_SCALE ... MAX_MAP_SCALE (0.1 ... 100); larger
// means zoomed out.
extern double mapScale;
// Pan in screen pixels, added after the zoom; unbounded.
extern double viewOffsetX;
extern double viewOffsetY;
// Catalogue planets asked for: the corrected second answer, 1 ... MAX_BODIES (initPlanets builds
// at most the 30 of the catalogue). Not the number of entries in `planets`.
extern int planetCount;
// Softening distance of the gravity law, world units: a source nearer than this pulls as if it
// stood this far away. The documented name of the rule; the code floors SOFTENING_SQ instead.
constexpr double SOFTENING = 0.1;
// What the gravity law really floors, the squared distance, before its square root. Written as
// its own literal because SOFTENING * SOFTENING is 0.010000000000000002 in doubles; the square
// root of this floor is exactly SOFTENING again.
constexpr double SOFTENING_SQ = 0.01;
// The control menu is shown, the menu-mode controls are live and physics is halted. Never true
// together with manualOpen.
extern bool menuOpen;
// The manual is shown and physics is halted.
extern bool manualOpen;
// The user has paused the simulation; physics is halted.
extern bool paused;
// Index into `planets` of the body selected in the menu, or -1 for none. The body may have been
// destroyed since, so every reader tests `destroyed`.
extern int selectedPlanet;
// In the menu, left clicks place black holes instead of selecting bodies.
extern bool placingBlackHole;
// Most points a trail keeps.
constexpr int MAX_TRAIL = 10000000;
// Most black holes active at once; the sequence may hold more inactive ones.
constexpr int MAX_BLACK_HOLES = 100;

// Most entries `planets` may hold, destroyed bodies included.
constexpr int MAX_BODIES = 50;
// Room reserved in each new body's trail sequences.
constexpr int TRAIL_RESERVE = 10000;

// The bounds the keys hold the time speed and the zoom in.
constexpr double MIN_TIME_SCALE = 0.01;
constexpr double MAX_TIME_SCALE = 10000;
constexpr double MIN_MAP_SCALE = 0.1;
constexpr double MAX_MAP_SCALE = 100;
// The bounds of the Sun's radius, in size units (multiples of `scale`).
constexpr double SUN_MIN_SIZE = 5;
constexpr double SUN_MAX_SIZE = 100;
// The Sun as initSun makes it: where it stays (world units), its mass, its radius in size
// units until resized, its colour (yellow).
constexpr double SUN_X = 400;
constexpr double SUN_Y = 300;
constexpr double SUN_MASS = 10000;
constexpr double SUN_START_SIZE = 25;
constexpr COLORREF SUN_COLOR = 0x55FFFF;

// A newly placed black hole: its mass, and its radius in size units.
constexpr double NEW_BLACK_HOLE_MASS = 500;
constexpr double NEW_BLACK_HOLE_SIZE = 5;

// The bounds the start-up keeps G in, and what an answer that is no number gives.
constexpr double MIN_G = 10;
constexpr double MAX_G = 100000000;
constexpr double DEFAULT_G = 100;
// What an answer above MAX_G gives: not MAX_G itself but this much smaller G.
constexpr double ABOVE_MAX_G = 500;
// What an answer below 1 gives for the planet count, and the count before start-up.
constexpr int DEFAULT_PLANET_COUNT = 7;

// The start values of the scalar globals: what the program starts with. The restart returns
// the view, the time speed, the modes and the selection to them, and keeps the answers.
struct StartValues {
    double G;
    double timeStep;
    double timeScale;
    double scale;
    double mapScale;
    double viewOffsetX;
    double viewOffsetY;
    int planetCount;
    bool menuOpen;
    bool manualOpen;
    bool paused;
    int selectedPlanet;
    bool placingBlackHole;
};
constexpr StartValues START_VALUES{
    .G = 0,
    .timeStep = 0.0001,
    .timeScale = 50.0,
    .scale = 0.3,
    .mapScale = 1.0,
    .viewOffsetX = 0.0,
    .viewOffsetY = 0.0,
    .planetCount = DEFAULT_PLANET_COUNT,
    .menuOpen = false,
    .manualOpen = false,
    .paused = false,
    .selectedPlanet = -1,
    .placingBlackHole = false,
};

// Sun at (SUN_X, SUN_Y) with radius SUN_START_SIZE * scale, mass SUN_MASS, yellow; undoes any
// resizing.
void initSun();
// Empties `blackHoles`, active and inactive entries alike. Start-up and the N key have a name
// each for the same thing; initBlackHoles forwards to clearBlackHoles.
void initBlackHoles();
void clearBlackHoles();

// A black hole as a click places it at (x, y): mass NEW_BLACK_HOLE_MASS, capture radius
// NEW_BLACK_HOLE_SIZE * scale (not yet captureRadius of that mass: the first sub-step's decay
// recomputes it), active.
BlackHole newBlackHole(double x, double y);

// The capture radius of a black hole of mass `mass`, recomputed whenever its mass changes.
inline double captureRadius(double mass) {
    return (mass / NEW_BLACK_HOLE_MASS + 1) * (NEW_BLACK_HOLE_SIZE * scale);
}

// The entries of `blackHoles` that are still active; only these count towards the limit.
int countActiveBlackHoles();

// The view (zoom and pan), the time speed, the three modes, the selection and black-hole
// placement back to their start values; the world itself and the answers are left alone.
void resetViewAndModes();

// Puts every global back to its value before start-up (for tests and the restart helpers).
void resetWorldGlobals();
