// The GoogleTest fixture of a clean world, for the unit tests of every module that builds on
// the world.
#pragma once

#include <gtest/gtest.h>

#include "testing/world_builders.h"
#include "world/world.h"

// Every global back to its value before start-up, the Sun initialised and G = 100; the globals
// are put back again afterwards.
class WorldTest : public ::testing::Test {
   protected:
    void SetUp() override { startEmptySystem(); }
    void TearDown() override { resetWorldGlobals(); }
};
