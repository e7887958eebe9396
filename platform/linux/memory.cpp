// The memory the program may take on Linux: the least of half the physical memory and what the
// address-space limit (ulimit -v) leaves beside what the process has already mapped and
// MEMORY_FOR_THE_REST. Without a limit, half the physical memory; where the physical memory is
// unknown, what the limit leaves.
#include "platform/memory.h"

#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>

namespace {

// The bytes of address space the process has mapped: the first field of /proc/self/statm, in
// pages. 0 when it cannot be read.
std::uint64_t mappedBytes(std::uint64_t pageSize) {
    unsigned long long pages = 0;
    if (std::FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%llu", &pages) != 1)
            pages = 0;
        std::fclose(f);
    }
    return pages * pageSize;
}

}  // namespace

std::uint64_t spareMemory() {
    const long pageSize = sysconf(_SC_PAGESIZE);
    const long physicalPages = sysconf(_SC_PHYS_PAGES);
    const auto page = static_cast<std::uint64_t>(pageSize > 0 ? pageSize : 4096);
    // Unknown physical memory leaves the decision to the address-space limit alone.
    std::uint64_t spare =
        physicalPages > 0 ? static_cast<std::uint64_t>(physicalPages) * page / 2 : UINT64_MAX;
    rlimit limit{};
    if (getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY) {
        const std::uint64_t taken = mappedBytes(page) + MEMORY_FOR_THE_REST;
        const auto cap = static_cast<std::uint64_t>(limit.rlim_cur);
        spare = std::min(spare, cap > taken ? cap - taken : 0);
    }
    return spare;
}
