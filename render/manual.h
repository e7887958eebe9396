// The help manual overlay; it reads no world state.
#pragma once

void drawManual();
