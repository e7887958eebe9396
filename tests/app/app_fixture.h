// A headless program with scripted input and recorded sleeps, for tests that play turns.
#pragma once

#include <vector>

#include "fixtures.h"
#include "platform/graphics.h"
#include "platform/testing.h"
#include "world/catalogue.h"

class AppTest : public WorldTest {
protected:
    static void SetUpTestSuite() {
        setHeadless(true);
        initgraph(WIDTH, HEIGHT, 0);
    }

    void SetUp() override {
        WorldTest::SetUp();
        resetDrawState();
        planetCount = 7;
        initBlackHoles();
        initPlanets();
        input = ScriptedInput{};
        sleeps.clear();
        useScriptedInput(&input);
        recordSleeps(&sleeps);
    }

    void TearDown() override {
        useScriptedInput(nullptr);
        recordSleeps(nullptr);
        WorldTest::TearDown();
    }

    void hold(std::initializer_list<int> keys) { input.keysDown = keys; }
    void release() { input.keysDown.clear(); }
    void cursorAt(int x, int y) { input.cursor = POINT{x, y}; }

    ScriptedInput input;
    std::vector<int> sleeps;
};
