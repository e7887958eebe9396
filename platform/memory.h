// How much memory the program may still take for what grows during a session (the trails),
// asked of the system. Each system answers in its own folder (linux/, windows/, web/).
#pragma once

#include <cstdint>

// What the desktop program holds besides the trails and may still take on a long run, beyond
// what it holds when the memory is asked for: the text cache (16 MB at most), the trail
// layer's buffers, the allocator's own bookkeeping and the stacks of threads not yet started.
constexpr std::uint64_t MEMORY_FOR_THE_REST = std::uint64_t{96} << 20;

// The bytes the program may take from now on for what grows. Linux: the least of half the
// physical memory and the address-space limit less what the process has mapped and
// MEMORY_FOR_THE_REST. Windows: half the physical memory. The page: what WebAssembly's memory
// can still grow to, less 32 MiB for the rest, halved (the heap never shrinks and its holes are
// not always reusable), and at most a quarter of the device's memory, or 512 MiB where the browser
// does not tell it. 0 when nothing is left.
std::uint64_t spareMemory();
