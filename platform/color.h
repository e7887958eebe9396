// The colour type of the drawing kit, shared by the world's records and every drawing call.
#pragma once

#include <cstdint>

using COLORREF = std::uint32_t;  // 0x00BBGGRR: red in the lowest byte, the top byte 0.
