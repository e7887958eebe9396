// A headless program with scripted input and recorded sleeps, for tests that play turns.
#pragma once

#include <vector>

#include "platform/testing.h"
#include "testing/headless.h"
#include "testing/world_builders.h"
#include "testing/world_fixture.h"

class AppTest : public WorldTest {
   protected:
    // The default system on a black surface with the initial drawing state, nothing held down.
    void SetUp() override {
        WorldTest::SetUp();
        input = ScriptedInput{};
        sleeps.clear();
        openHeadlessProgram(input, sleeps);
        resetDrawState();
        buildDefaultSystem();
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
