// Shared test fixtures: a clean world, and small builders for bodies and black holes.
#pragma once

#include <gtest/gtest.h>

#include "world/world.h"

// Every global back to its value before start-up, the Sun initialised and G = 100.
class WorldTest : public ::testing::Test {
protected:
    void SetUp() override {
        resetWorldGlobals();
        G = 100;
        initSun();
    }
    void TearDown() override { resetWorldGlobals(); }
};

inline Planet makeBody(double x, double y, double vx = 0, double vy = 0, double radius = 1.5,
                       double mass = 100, COLORREF color = 0x3232C8) {
    Planet p;
    p.x = x;
    p.y = y;
    p.vx = vx;
    p.vy = vy;
    p.radius = radius;
    p.mass = mass;
    p.color = color;
    return p;
}

inline BlackHole makeBlackHole(double x, double y, double mass = 500, bool active = true) {
    BlackHole bh;
    bh.x = x;
    bh.y = y;
    bh.radius = 5 * scale;
    bh.mass = mass;
    bh.active = active;
    return bh;
}
