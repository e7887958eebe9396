// The helper threads: started on the first pass that wants them, then kept for the life of the
// process. A pass is published in one atomic word (its number, its chunk count and the next
// chunk to hand out); every thread claims chunks from it until none is left, and the caller
// waits only for the chunks that helpers actually claimed.
#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

namespace {

// Idle threads poll this long before they sleep: a gravity frame hands out a new pass every few
// microseconds, and waking a sleeping thread costs about as much as the pass itself.
constexpr std::chrono::microseconds SPIN_TIME{50};
// Polls between two looks at the clock; each look also offers the core to any other thread
// that is ready to run on it, so polling never holds back the thread it waits for.
constexpr int POLLS_PER_YIELD = 64;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls `ready` for up to SPIN_TIME; true as soon as it holds, false when the time is up.
template <class Ready>
bool pollFor(Ready ready) {
    const auto until = std::chrono::steady_clock::now() + SPIN_TIME;
    for (int polls = 1;; polls++) {
        if (ready())
            return true;
        relax();
        if (polls % POLLS_PER_YIELD == 0) {
            if (std::chrono::steady_clock::now() >= until)
                return false;
            std::this_thread::yield();
        }
    }
}

// One helper, on a cache line of its own: the number of the last pass it was given.
struct alignas(64) Helper {
    std::atomic<std::uint32_t> wake{0};
    std::atomic<bool> sleeping{false};
    std::thread thread;
};

// The claim word: pass number << 32 | chunk count << 16 | next chunk.
constexpr std::uint32_t passOf(std::uint64_t word) {
    return static_cast<std::uint32_t>(word >> 32);
}
constexpr std::uint32_t countOf(std::uint64_t word) {
    return static_cast<std::uint32_t>(word >> 16) & 0xFFFFu;
}
constexpr std::uint32_t nextOf(std::uint64_t word) {
    return static_cast<std::uint32_t>(word) & 0xFFFFu;
}

struct Pool {
    int cores = std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
    int limit = 0;  // setWorkerThreads; 0 for the default
    std::vector<std::unique_ptr<Helper>> helpers;
    std::uint32_t pass = 0;  // number of the last pass, written by the calling thread only
    // The current pass. A helper reads these only after it has claimed one of its chunks, and
    // the caller changes them only after every claimed chunk is done.
    ChunkTask task = nullptr;
    void* context = nullptr;
    alignas(64) std::atomic<std::uint64_t> claim{0};
    alignas(64) std::atomic<std::uint32_t> done{0};  // chunks of the current pass that have run
    std::atomic<bool> callerSleeping{false};
    std::atomic<bool> stopping{false};

    ~Pool() {
        stopping.store(true);
        for (const std::unique_ptr<Helper>& h : helpers) {
            h->wake.fetch_add(1);
            h->wake.notify_one();
            h->thread.join();
        }
    }
};

Pool pool;

// Claims and runs chunks of pass `pass` until none is left; an outdated pass has none.
void work(std::uint32_t pass, int thread) {
    std::uint64_t word = pool.claim.load(std::memory_order_acquire);
    for (;;) {
        if (passOf(word) != pass || nextOf(word) >= countOf(word))
            return;
        if (!pool.claim.compare_exchange_weak(word, word + 1, std::memory_order_acq_rel,
                                              std::memory_order_acquire)) {
            continue;
        }
        pool.task(pool.context, static_cast<int>(nextOf(word)), thread);
        if (pool.done.fetch_add(1) + 1 == countOf(word) && pool.callerSleeping.load())
            pool.done.notify_one();
        word = pool.claim.load(std::memory_order_acquire);
    }
}

void helperMain(Helper& self, int thread) {
    std::uint32_t seen = 0;
    for (;;) {
        if (!pollFor([&] { return self.wake.load(std::memory_order_acquire) != seen; })) {
            self.sleeping.store(true);
            while (self.wake.load() == seen) self.wake.wait(seen);
            self.sleeping.store(false, std::memory_order_relaxed);
        }
        if (pool.stopping.load())
            return;
        seen = self.wake.load(std::memory_order_acquire);
        work(seen, thread);
    }
}

void startHelpers(int count) {
    while (static_cast<int>(pool.helpers.size()) < count) {
        pool.helpers.push_back(std::make_unique<Helper>());
        Helper& h = *pool.helpers.back();
        const int thread = static_cast<int>(pool.helpers.size());
        h.thread = std::thread([&h, thread] { helperMain(h, thread); });
    }
}

}  // namespace

int workerThreads() {
    return pool.limit > 0 ? pool.limit : pool.cores;
}

void setWorkerThreads(int count) {
    pool.limit = std::clamp(count, 0, pool.cores);
}

void runChunks(int chunkCount, int maxThreads, ChunkTask task, void* context) {
    const int threads = std::min({maxThreads, workerThreads(), chunkCount});
    if (threads <= 1) {
        for (int chunk = 0; chunk < chunkCount; chunk++) task(context, chunk, 0);
        return;
    }
    startHelpers(threads - 1);
    const std::uint32_t pass = ++pool.pass;
    pool.task = task;
    pool.context = context;
    pool.done.store(0, std::memory_order_relaxed);
    const auto count = static_cast<std::uint32_t>(chunkCount);
    pool.claim.store(std::uint64_t{pass} << 32 | std::uint64_t{count} << 16,
                     std::memory_order_release);
    for (int h = 0; h < threads - 1; h++) {
        Helper& helper = *pool.helpers[static_cast<std::size_t>(h)];
        helper.wake.store(pass);
        if (helper.sleeping.load())
            helper.wake.notify_one();
    }
    work(pass, 0);
    // Only chunks that a helper claimed are still running.
    const auto finished = [count] { return pool.done.load(std::memory_order_acquire) == count; };
    if (!pollFor(finished)) {
        pool.callerSleeping.store(true);
        for (std::uint32_t d = pool.done.load(); d != count; d = pool.done.load())
            pool.done.wait(d);
        pool.callerSleeping.store(false, std::memory_order_relaxed);
    }
}
