// Sleeping and waking with the system's own wait on an address. (std::atomic's wait of GCC 12
// for mingw-w64, built on a condition variable, was seen here to sleep for good under Wine.)
#include "platform/core/wait.h"

#include "platform/windows/windows_api.h"

static_assert(sizeof(std::atomic<std::uint32_t>) == sizeof(std::uint32_t));

void waitWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t old) {
    while (word.load(std::memory_order_seq_cst) == old)
        WaitOnAddress(&word, &old, sizeof old, INFINITE);
}

void wakeOne(std::atomic<std::uint32_t>& word) {
    WakeByAddressSingle(&word);
}
