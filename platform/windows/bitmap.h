// The one pixel layout the platform layer exchanges with GDI, the surface's own (private to the
// Windows side of the platform layer).
#pragma once

#include "platform/windows/windows_api.h"

// A width x height bitmap of top-down rows whose pixels are 32-bit 0x00RRGGBB words (GDI's
// bytes B, G, R and one unused), for SetDIBitsToDevice and CreateDIBSection.
inline BITMAPINFO topDownBitmapInfo(int width, int height) {
    BITMAPINFO info{};
    info.bmiHeader.biSize = sizeof(BITMAPINFOHEADER);
    info.bmiHeader.biWidth = width;
    info.bmiHeader.biHeight = -height;  // a negative height: the first row is the top one
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    return info;
}
