#include "app/turn.h"

#include <cmath>

#include "physics/gravity.h"
#include "physics/trails.h"
#include "platform/graphics.h"
#include "platform/input.h"
#include "render/scene.h"
#include "render/view.h"
#include "world/asteroid.h"
#include "world/catalogue.h"
#include "world/world.h"

namespace {

constexpr int KEY_A = 'A';
constexpr int KEY_B = 'B';
constexpr int KEY_D = 'D';
constexpr int KEY_E = 'E';
constexpr int KEY_F = 'F';
constexpr int KEY_M = 'M';
constexpr int KEY_N = 'N';
constexpr int KEY_Q = 'Q';
constexpr int KEY_R = 'R';
constexpr int KEY_S = 'S';
constexpr int KEY_W = 'W';
constexpr int KEY_X = 'X';

// Keys are polled: a key acts in every turn in which it is down when it is tested.
bool isDown(int vk) { return (GetAsyncKeyState(vk) & 0x8000) != 0; }

void pickBody() {
    const POINT p = getCursorClientPos();
    // The panel starts at x = 420; clicks on it or right of it belong to the panel.
    if (p.x > 419) {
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
    BlackHole bh;
    bh.x = at.x;
    bh.y = at.y;
    bh.radius = 5 * scale;
    bh.mass = 500;
    bh.active = true;
    bh.color = 0;
    blackHoles.push_back(bh);
}

}  // namespace

void restartSimulation() {
    planets.clear();
    blackHoles.clear();
    viewOffsetX = 0;
    viewOffsetY = 0;
    mapScale = 1.0;
    timeScale = 50.0;
    paused = false;
    menuOpen = false;
    manualOpen = false;
    selectedPlanet = -1;
    placingBlackHole = false;
    initSun();
    initPlanets();
    Sleep(300);
}

void handleGlobalKeys() {
    if (isDown(VK_UP)) {
        timeScale *= 1.02;
        if (timeScale > 10000) {
            timeScale = 10000;
        }
    }
    if (isDown(VK_DOWN)) {
        timeScale /= 1.02;
        if (timeScale < 0.01) {
            timeScale = 0.01;
        }
    }
    if (isDown(VK_LEFT)) {
        mapScale /= 1.05;
        if (mapScale < 0.1) {
            mapScale = 0.1;
        }
    }
    if (isDown(VK_RIGHT)) {
        mapScale *= 1.05;
        if (mapScale > 100) {
            mapScale = 100;
        }
    }
    // The pan is in screen pixels, added after the zoom, so a step is 8 pixels at any zoom.
    if (isDown(KEY_W)) {
        viewOffsetY += 8;
    }
    if (isDown(KEY_S)) {
        viewOffsetY -= 8;
    }
    if (isDown(KEY_A)) {
        viewOffsetX += 8;
    }
    if (isDown(KEY_D)) {
        viewOffsetX -= 8;
    }
    if (isDown(KEY_M)) {
        viewOffsetX = 0;
        viewOffsetY = 0;
        mapScale = 1.0;
        Sleep(150);
    }
    if (isDown(KEY_F)) {
        spawnAsteroid();
        Sleep(200);
    }
    if (isDown(VK_RETURN)) {
        restartSimulation();
    }
    // Only the right Shift key; the arrow is tested only while it is down.
    if (isDown(VK_RSHIFT) && isDown(VK_RIGHT)) {
        timeScale = 10000;
    }
    if (isDown(VK_RSHIFT) && isDown(VK_LEFT)) {
        timeScale = 1;
    }
    if (isDown(VK_SPACE)) {
        clearTrails();
        Sleep(200);
    }
    if (isDown(VK_ESCAPE)) {
        if (manualOpen) {
            manualOpen = false;
        } else if (menuOpen) {
            menuOpen = false;
            selectedPlanet = -1;
        } else {
            paused = !paused;
        }
        Sleep(200);
    }
    if (isDown(KEY_Q)) {
        manualOpen = !manualOpen;
        if (manualOpen) {
            menuOpen = false;
        }
        Sleep(200);
    }
    if (isDown(KEY_E)) {
        menuOpen = !menuOpen;
        if (menuOpen) {
            manualOpen = false;
        } else {
            selectedPlanet = -1;
        }
        Sleep(200);
    }
}

void handleMenuControls() {
    // Rows 1 and 7 read placingBlackHole at their own moment: B between them can switch it.
    if (isDown(VK_LBUTTON) && !placingBlackHole) {
        pickBody();
        Sleep(200);
    }
    if (isDown(KEY_B)) {
        placingBlackHole = !placingBlackHole;
        Sleep(200);
    }
    if (isDown(KEY_N)) {
        clearBlackHoles();
        Sleep(200);
    }
    if (isDown(KEY_S)) {
        sun.radius *= 1.1;
        if (sun.radius > 100 * scale) {
            sun.radius = 100 * scale;
        }
        Sleep(100);
    }
    if (isDown(KEY_X)) {
        sun.radius /= 1.1;
        if (sun.radius < 5 * scale) {
            sun.radius = 5 * scale;
        }
        Sleep(100);
    }
    if (isDown(KEY_R)) {
        clearTrails();
        clearBlackHoles();
        Sleep(200);
    }
    if (isDown(VK_LBUTTON) && placingBlackHole) {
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
}
