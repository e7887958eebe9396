// The built-in planet catalogue and the initial system built from it.
#pragma once

#include "world/world.h"

struct PlanetData {
    double dist;
    double radius;
    double mass;
    COLORREF color;
    double angle;
    double eccentricity;
    double angleOffset;
};

constexpr int CATALOGUE_SIZE = 30;

// The 30 catalogue rows, with dist and radius evaluated from the current `scale`.
std::vector<PlanetData> buildCatalogue();

// The system a run starts with, at start-up and on every restart: the Sun, no black holes and
// the catalogue's first planets (initPlanets). Reads G, planetCount and scale.
void buildInitialSystem();

// Empties `planets` and refills it from the first min(planetCount, 30) rows
// (DEFAULT_PLANET_COUNT when below 1).
// Reads the Sun, G and scale; writes nothing else.
void initPlanets();
