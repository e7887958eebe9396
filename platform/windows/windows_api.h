// The Windows API as the platform layer includes it: without the min and max macros, which
// would break std::min and std::max, and without the rarely used parts (private to the
// platform layer; never beside platform/graphics.h or platform/input.h, whose POINT, COLORREF
// and VK_ names it defines as well).
#pragma once

#ifndef NOMINMAX
#define NOMINMAX
#endif
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
