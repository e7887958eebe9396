// The memory the page may take: half of what WebAssembly's memory can still grow to beside what
// it holds and 32 MiB for the rest (its own, not the desktop's MEMORY_FOR_THE_REST), and at most
// a quarter of the device's memory, or 512 MiB where the browser does not tell it.
#include "platform/memory.h"

#include <emscripten/em_js.h>
#include <emscripten/heap.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>

namespace {

// navigator.deviceMemory: the device's memory in GiB, rounded down to a power of two (and at
// most 8 in Chrome); 0 where the browser does not tell it (Firefox, Safari, node).
EM_JS(double, deviceMemoryGiB, (), {
    return typeof navigator == "object" && navigator.deviceMemory > 0 ? navigator.deviceMemory : 0;
});

// What the page holds besides the trails and may still take: the text cache (16 MB at most),
// the font and the allocator's bookkeeping; the page has no threads.
constexpr std::uint64_t PAGE_MEMORY_FOR_THE_REST = std::uint64_t{32} << 20;

// A tab takes at most a quarter of the device's memory: it shares the device with the browser,
// its other tabs and the system, a phone has no swap to fall back on, and a phone's browser
// ends the tab that takes too much. A browser that does not tell the device's memory may be on
// a phone with 2 GB or less (Safari, and so every browser on an iPhone, never tells it): there
// the tab takes at most 512 MiB, a quarter of such a phone.
constexpr std::uint64_t UNKNOWN_DEVICE_SHARE = std::uint64_t{512} << 20;

}  // namespace

std::uint64_t spareMemory() {
    const auto top = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(sbrk(0)));
    const std::uint64_t most = emscripten_get_heap_max();
    const std::uint64_t taken = top + PAGE_MEMORY_FOR_THE_REST;
    // Halved: the heap never shrinks, and the buffers a growing trail leaves behind are not
    // always reusable by the next, larger one.
    const std::uint64_t growth = most > taken ? (most - taken) / 2 : 0;
    const double device = deviceMemoryGiB();
    const std::uint64_t share =
        device > 0 ? static_cast<std::uint64_t>(device * double(std::uint64_t{1} << 30) / 4)
                   : UNKNOWN_DEVICE_SHARE;
    return std::min(growth, share);
}
