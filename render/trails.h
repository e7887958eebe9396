// The trail pass of a frame: every body's recorded path, in its current colour.
#pragma once

void drawTrails();
