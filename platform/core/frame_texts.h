// The texts drawn into the frame being built (private to the platform layer), for a backend that
// shows them beside the surface as well: the page writes them as page text where the canvas is
// too small to read them. Kept only once a backend asks for them.
#pragma once

#include <string>
#include <vector>

#include "platform/color.h"

// One outtextxy of the frame: the top-left of its box on the surface, the box's size in pixels
// (its height is the text's cell height), its colour and its UTF-8 text.
struct FrameText {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    COLORREF color = 0;
    std::string text;
};

// From now on, keep the texts of each frame (or stop keeping them).
void keepFrameTexts(bool keep);

// The texts drawn since the surface was last cleared, in the order they were drawn.
const std::vector<FrameText>& frameTexts();
