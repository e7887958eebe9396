// The 100 x 100 overview in the top-right corner, at a fixed scale about the Sun.
#pragma once

void drawMinimap();
