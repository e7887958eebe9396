// Virtual-key codes onto SDL's keyboard and mouse state (private to the platform layer).
#pragma once

#include <cstdint>

// Whether the key `vk` is down in `keys`, SDL's keyboard state (one entry per scancode, `count`
// entries), with Num Lock on or off. Mouse buttons are not keys and are never down here.
bool virtualKeyDown(int vk, const std::uint8_t* keys, int count, bool numLock);

// SDL's mask of the mouse button `vk` (as in SDL_GetMouseState's result), or 0 when `vk` is
// not a mouse button.
std::uint32_t virtualButtonMask(int vk);
