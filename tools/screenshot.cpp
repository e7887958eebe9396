// Draws the initial system (G = 100, seven planets) on the headless surface and writes it to
// the PNG file named on the command line; used for the README's picture and the desktop icons.
// Settings given as NAME=VALUE after the file name change the world before it is drawn, so the
// end-to-end test can compare the window with what a given state must look like.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "physics/gravity.h"
#include "physics/trails.h"
#include "platform/graphics.h"
#include "render/scene.h"
#include "testing/headless.h"
#include "testing/world_builders.h"
#include "world/asteroid.h"
#include "world/catalogue.h"
#include "world/world.h"

namespace {

const char* const USAGE =
    "usage: %s OUTPUT.png [NAME=VALUE ...]\n"
    "  G, planetCount: the answers (the planets are built again)\n"
    "  timeScale, mapScale, viewOffsetX, viewOffsetY, sunRadius: numbers\n"
    "  paused, menuOpen, manualOpen, placingBlackHole: 0 or 1\n"
    "  selectedPlanet: the index of the planet picked in the menu\n"
    "  blackHole=X,Y: an active black hole placed at world point (X, Y), as a click places it\n"
    "  asteroids=N: N asteroids launched from seed 1\n"
    "  frames=N: N frames of physics, trails included\n";

bool number(const char* text, double* value) {
    char* end = nullptr;
    *value = std::strtod(text, &end);
    return end != text && *end == '\0';
}

// blackHole=X,Y
bool placeBlackHoleAt(const std::string& text) {
    const std::size_t comma = text.find(',');
    double x = 0, y = 0;
    if (comma == std::string::npos || !number(text.substr(0, comma).c_str(), &x) ||
        !number(text.substr(comma + 1).c_str(), &y))
        return false;
    blackHoles.push_back(makeBlackHole(x, y));
    return true;
}

// G or planetCount; the planets are built again from the new answers.
bool setAnswer(const std::string& name, double value) {
    if (name == "G")
        G = value;
    else if (name == "planetCount")
        planetCount = static_cast<int>(value);
    else
        return false;
    planets.clear();
    initPlanets();
    return true;
}

// A number or a 0/1 flag among the globals.
bool setGlobal(const std::string& name, double value) {
    struct Number {
        const char* name;
        double* target;
    };
    const Number numbers[] = {{"timeScale", &timeScale},
                              {"mapScale", &mapScale},
                              {"viewOffsetX", &viewOffsetX},
                              {"viewOffsetY", &viewOffsetY},
                              {"sunRadius", &sun.radius}};
    for (const Number& n : numbers) {
        if (name == n.name) {
            *n.target = value;
            return true;
        }
    }
    if (name == "selectedPlanet") {
        selectedPlanet = static_cast<int>(value);
        return true;
    }
    struct Flag {
        const char* name;
        bool* target;
    };
    const Flag flags[] = {{"paused", &paused},
                          {"menuOpen", &menuOpen},
                          {"manualOpen", &manualOpen},
                          {"placingBlackHole", &placingBlackHole}};
    for (const Flag& f : flags) {
        if (name == f.name && (value == 0 || value == 1)) {
            *f.target = value == 1;
            return true;
        }
    }
    return false;
}

// frames=N or asteroids=N.
bool run(const std::string& name, double value) {
    if (value < 0)
        return false;
    if (name == "frames") {
        for (int i = 0; i < static_cast<int>(value); i++) {
            computeGravityAndUpdate();
            updatePositions();
        }
        return true;
    }
    if (name == "asteroids") {
        std::srand(1);
        for (int i = 0; i < static_cast<int>(value); i++) {
            spawnAsteroid();
        }
        return true;
    }
    return false;
}

bool apply(const std::string& setting) {
    const std::size_t eq = setting.find('=');
    if (eq == std::string::npos)
        return false;
    const std::string name = setting.substr(0, eq);
    const std::string text = setting.substr(eq + 1);
    if (name == "blackHole")
        return placeBlackHoleAt(text);
    double value = 0;
    if (!number(text.c_str(), &value))
        return false;
    return setAnswer(name, value) || setGlobal(name, value) || run(name, value);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, USAGE, argv[0]);
        return 2;
    }
    openHeadlessSurface();
    buildDefaultSystem();
    for (int i = 2; i < argc; i++) {
        if (!apply(argv[i])) {
            std::fprintf(stderr, "%s: cannot apply %s\n", argv[0], argv[i]);
            std::fprintf(stderr, USAGE, argv[0]);
            return 2;
        }
    }
    drawScene();
    if (!saveSurfacePng(argv[1])) {
        std::fprintf(stderr, "cannot write %s\n", argv[1]);
        return 1;
    }
    return 0;
}
