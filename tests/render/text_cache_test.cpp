// Unchanged texts come from the cache; a changed number renders only its own line.
#include <gtest/gtest.h>

#include "render/scene.h"
#include "render_fixture.h"
#include "world/catalogue.h"

namespace {

using TextCacheTest = RenderTest;

TEST_F(TextCacheTest, UnchangedTextsRenderNoGlyphsAndAChangedNumberOnlyItsLine) {
    initPlanets();
    menuOpen = true;  // the menu's texts as well
    selectedPlanet = 0;
    drawScene();
    const long afterFirstFrame = renderedTextCount();
    drawScene();
    EXPECT_EQ(renderedTextCount(), afterFirstFrame);

    timeScale = 51;  // changes the first status line only
    drawScene();
    EXPECT_EQ(renderedTextCount(), afterFirstFrame + 1);
    drawScene();
    EXPECT_EQ(renderedTextCount(), afterFirstFrame + 1);
}

}  // namespace
