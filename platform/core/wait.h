// What the system gives the worker threads (core/workers.cpp): sleeping until a word changes,
// and waking a sleeper (private to the platform layer). core/wait.cpp serves with the C++
// library's wait; a system whose library falls short has its own (windows/wait.cpp).
#pragma once

#include <atomic>
#include <cstdint>

// Sleeps while `word` holds `old`; may return early, so callers look again.
void waitWhileEqual(std::atomic<std::uint32_t>& word, std::uint32_t old);

// Wakes one thread sleeping in waitWhileEqual on `word`, if any.
void wakeOne(std::atomic<std::uint32_t>& word);
