// The memory the program may take on Windows: the least of half the physical memory and the
// address space the process has left less MEMORY_FOR_THE_REST; 1 GiB where the system does not
// answer.
#include "platform/memory.h"

#include <algorithm>

#include "platform/windows/windows_api.h"

std::uint64_t spareMemory() {
    MEMORYSTATUSEX status{};
    status.dwLength = sizeof status;
    if (GlobalMemoryStatusEx(&status) == 0)
        return std::uint64_t{1} << 30;  // unknown: as little as a small machine has to spare
    const std::uint64_t addressSpace = status.ullAvailVirtual > MEMORY_FOR_THE_REST
                                           ? status.ullAvailVirtual - MEMORY_FOR_THE_REST
                                           : 0;
    return std::min<std::uint64_t>(status.ullTotalPhys / 2, addressSpace);
}
