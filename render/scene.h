// One complete frame: Sun, trails, bodies, black holes, minimap, status lines, banners, panels.
#pragma once

void drawScene();
