// Sleeping and waking with the C++ library's wait on an atomic: a futex on Linux.
#include "platform/core/wait.h"

void waitWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t old) {
    word.wait(old, std::memory_order_seq_cst);
}

void wakeOne(std::atomic<std::uint32_t>& word) {
    word.notify_one();
}
