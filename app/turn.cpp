// The frame loop's turn: the seventeen global keys in table order, the menu-mode controls,
// one physics frame when nothing halts it, the drawing and the 5 ms pause.
#include "app/turn.h"

#include <cmath>

#include "physics/gravity.h"
#include "physics/trails.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "render/menu.h"
#include "render/scene.h"
#include "render/view.h"
#include "world/asteroid.h"
#include "world/catalogue.h"
#include "world/invariants.h"
#include "world/world.h"

namespace {

// Holds a setting at a bound; a value exactly at the bound, or not a number, stays as it is.
void clampAbove(double& value, double bound) {
    if (value > bound) {
        value = bound;
    }
}
void clampBelow(double& value, double bound) {
    if (value < bound) {
        value = bound;
    }
}

// The pan is in screen pixels, added after the zoom, so a step is 8 pixels at any zoom.
constexpr double PAN_STEP = 8;
constexpr double TIME_SPEED_STEP = 1.02;
constexpr double ZOOM_STEP = 1.05;
constexpr double SUN_SIZE_STEP = 1.1;

void speedUp() {
    timeScale *= TIME_SPEED_STEP;
    clampAbove(timeScale, MAX_TIME_SCALE);
}

void slowDown() {
    timeScale /= TIME_SPEED_STEP;
    clampBelow(timeScale, MIN_TIME_SCALE);
}

void zoomIn() {
    mapScale /= ZOOM_STEP;
    clampBelow(mapScale, MIN_MAP_SCALE);
}

void zoomOut() {
    mapScale *= ZOOM_STEP;
    clampAbove(mapScale, MAX_MAP_SCALE);
}

void backToTheSun() {
    viewOffsetX = START_VALUES.viewOffsetX;
    viewOffsetY = START_VALUES.viewOffsetY;
    mapScale = START_VALUES.mapScale;
}

// Escape closes the manual, else the menu (dropping the selection), else toggles the pause.
void escape() {
    if (manualOpen) {
        manualOpen = false;
    } else if (menuOpen) {
        menuOpen = false;
        selectedPlanet = -1;
    } else {
        paused = !paused;
    }
}

// Opening the manual closes the menu but keeps the selection.
void toggleManual() {
    manualOpen = !manualOpen;
    if (manualOpen) {
        menuOpen = false;
    }
}

// Opening the menu closes the manual; closing it drops the selection.
void toggleMenu() {
    menuOpen = !menuOpen;
    if (menuOpen) {
        manualOpen = false;
    } else {
        selectedPlanet = -1;
    }
}

void growSun() {
    sun.radius *= SUN_SIZE_STEP;
    clampAbove(sun.radius, SUN_MAX_SIZE * scale);
}

void shrinkSun() {
    sun.radius /= SUN_SIZE_STEP;
    clampBelow(sun.radius, SUN_MIN_SIZE * scale);
}

void pickBody() {
    const POINT p = getCursorClientPos();
    // Clicks on the panel or right of it belong to the panel.
    if (p.x >= MENU_X) {
        return;
    }
    const ScreenPoint click = screenToWorld(p.x, p.y);
    double minDist = 20 * scale;
    selectedPlanet = -1;
    for (int i = 0; i < static_cast<int>(planets.size()); i++) {
        const Planet& body = planets[i];
        if (body.destroyed) {
            continue;
        }
        const double dx = body.x - click.x;
        const double dy = body.y - click.y;
        const double dist = std::sqrt(dx * dx + dy * dy);
        // Strictly nearer only, so on equal distances the lower index keeps the selection.
        if (dist < minDist) {
            minDist = dist;
            selectedPlanet = i;
        }
    }
}

void placeBlackHole() {
    // Inactive entries stay in the sequence but no longer count towards the limit.
    if (countActiveBlackHoles() >= MAX_BLACK_HOLES) {
        return;
    }
    const POINT p = getCursorClientPos();
    const ScreenPoint at = screenToWorld(p.x, p.y);
    blackHoles.push_back(newBlackHole(at.x, at.y));
}

}  // namespace

void restartSimulation() {
    resetViewAndModes();
    buildInitialSystem();
    Sleep(300);
}

// One row per key, in the order in which the keys are tested, each with its pause. Keys are
// polled: a key acts in every turn in which it is down when it is tested. Letter keys are polled
// by the code of their capital letter.
void handleGlobalKeys() {
    if (isKeyDown(VK_UP)) {
        speedUp();
    }
    if (isKeyDown(VK_DOWN)) {
        slowDown();
    }
    if (isKeyDown(VK_LEFT)) {
        zoomIn();
    }
    if (isKeyDown(VK_RIGHT)) {
        zoomOut();
    }
    if (isKeyDown('W')) {
        viewOffsetY += PAN_STEP;
    }
    if (isKeyDown('S')) {
        viewOffsetY -= PAN_STEP;
    }
    if (isKeyDown('A')) {
        viewOffsetX += PAN_STEP;
    }
    if (isKeyDown('D')) {
        viewOffsetX -= PAN_STEP;
    }
    if (isKeyDown('M')) {
        backToTheSun();
        Sleep(150);
    }
    if (isKeyDown('F')) {
        spawnAsteroid();
        Sleep(200);
    }
    if (isKeyDown(VK_RETURN)) {
        restartSimulation();  // pauses 300 ms itself
    }
    // Only the right Shift key; the arrow is tested only while it is down.
    if (isKeyDown(VK_RSHIFT) && isKeyDown(VK_RIGHT)) {
        timeScale = MAX_TIME_SCALE;
    }
    if (isKeyDown(VK_RSHIFT) && isKeyDown(VK_LEFT)) {
        timeScale = 1;
    }
    if (isKeyDown(VK_SPACE)) {
        clearTrails();
        Sleep(200);
    }
    if (isKeyDown(VK_ESCAPE)) {
        escape();
        Sleep(200);
    }
    if (isKeyDown('Q')) {
        toggleManual();
        Sleep(200);
    }
    if (isKeyDown('E')) {
        toggleMenu();
        Sleep(200);
    }
}

void handleMenuControls() {
    // Rows 1 and 7 read placingBlackHole at their own moment: B between them can switch it.
    if (isKeyDown(VK_LBUTTON) && !placingBlackHole) {
        pickBody();
        Sleep(200);
    }
    if (isKeyDown('B')) {
        placingBlackHole = !placingBlackHole;
        Sleep(200);
    }
    if (isKeyDown('N')) {
        clearBlackHoles();
        Sleep(200);
    }
    if (isKeyDown('S')) {
        growSun();
        Sleep(100);
    }
    if (isKeyDown('X')) {
        shrinkSun();
        Sleep(100);
    }
    if (isKeyDown('R')) {
        clearTrails();
        clearBlackHoles();
        Sleep(200);
    }
    if (isKeyDown(VK_LBUTTON) && placingBlackHole) {
        placeBlackHole();
        Sleep(300);
    }
}

void advancePhysics() {
    if (!manualOpen && !paused && !menuOpen) {
        computeGravityAndUpdate();
        updatePositions();
    }
}

void runTurn() {
    handleGlobalKeys();
    if (menuOpen) {
        handleMenuControls();
    }
    advancePhysics();
    drawScene();
    FlushBatchDraw();
    Sleep(5);
#ifdef QUILLMERE_VALIDATE
    // Counts the turns of the process, so a broken invariant names the turn that broke it.
    static long turnsRun = 0;
    checkInvariants(++turnsRun);
#endif
}
