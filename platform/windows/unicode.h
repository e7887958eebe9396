// UTF-8, the program's own encoding, and UTF-16, the one of the Windows API: converted once,
// at the edge (private to the Windows side of the platform layer).
#pragma once

#include <string>

std::wstring toUtf16(const std::string& utf8);
std::string toUtf8(const std::wstring& utf16);
