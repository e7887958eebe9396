// How much memory the program may still take for what grows during a session (the trails),
// asked of the system. Each system's file (linux/, windows/, web/memory.cpp) says how it reckons
// the answer.
#pragma once

#include <cstdint>

// What the desktop program holds besides the trails and may still take on a long run, beyond
// what it holds when the memory is asked for: the text cache (16 MB at most), the trail
// layer's buffers, the allocator's own bookkeeping and the stacks of threads not yet started.
// The desktop systems leave it out of their answer.
constexpr std::uint64_t MEMORY_FOR_THE_REST = std::uint64_t{96} << 20;

// The bytes the program may take from now on for what grows, without running the machine, the
// process's limits or the page's memory short; 0 when nothing is left. Asked once, when a trail
// first grows.
std::uint64_t spareMemory();
