// The helper threads: started when a pass first wants them, then kept for the life of the
// process. A pass is published in one atomic word (its number, its chunk count and the next
// chunk to hand out); every thread claims chunks from it until none is left, and the caller
// waits only for the chunks that helpers actually claimed. A background task sits in a word of
// its own that the first helper claims, or the caller takes back.
#include "platform/workers.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <memory>
#include <thread>
#include <vector>

#include "platform/core/wait.h"

namespace {

// Idle threads poll this long before they sleep: a gravity frame hands out new work every few
// microseconds, and waking a sleeping thread costs about as much as the work itself.
constexpr std::chrono::microseconds SPIN_TIME{50};
// For this long a poll only pauses the core; afterwards every look at the clock also offers the
// core to any other thread that is ready to run on it, so a longer wait never holds back the
// thread it waits for. (Offering the core costs a system call, longer than the gaps between
// the pieces of work of one frame.)
constexpr std::chrono::microseconds PAUSE_TIME{10};
// Polls between two looks at the clock.
constexpr int POLLS_PER_LOOK = 64;

void relax() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#elif defined(__aarch64__)
    asm volatile("yield");
#endif
}

// Polls `ready` for up to `time`; true as soon as it holds, false when the time is up.
template <class Ready>
bool pollFor(std::chrono::microseconds time, Ready ready) {
    const auto start = std::chrono::steady_clock::now();
    for (int polls = 1;; polls++) {
        if (ready())
            return true;
        relax();
        if (polls % POLLS_PER_LOOK == 0) {
            const auto waited = std::chrono::steady_clock::now() - start;
            if (waited >= time)
                return ready();
            if (waited >= PAUSE_TIME)
                std::this_thread::yield();
        }
    }
}

// One helper, on a cache line of its own. `bell` changes whenever there is something new for
// it; `pass` is the number of the last pass it was asked to join.
struct alignas(64) Helper {
    std::atomic<std::uint32_t> bell{0};
    std::atomic<std::uint32_t> pass{0};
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

// The background word: task number << 2 | one of these states.
constexpr std::uint32_t TAKEN_BACK = 0;  // also: nothing handed over yet
constexpr std::uint32_t OPEN = 1;
constexpr std::uint32_t RUNNING = 2;
constexpr std::uint32_t ENDED = 3;
constexpr std::uint32_t stateOf(std::uint32_t word) {
    return word & 3u;
}

// Builds that check the threads (ThreadSanitizer) count at least two cores, so that the
// helpers run even on a machine with one.
#if defined(QUILLMERE_AT_LEAST_TWO_CORES)
constexpr int MIN_CORES = 2;
#else
constexpr int MIN_CORES = 1;
#endif

struct Pool {
    int cores = std::max(MIN_CORES, static_cast<int>(std::thread::hardware_concurrency()));
    int limit = 0;  // setWorkerThreads; 0 for the default
    std::vector<std::unique_ptr<Helper>> helpers;
    std::uint32_t pass = 0;        // number of the last pass, written by the calling thread only
    std::uint32_t background = 0;  // number of the last background task, likewise
    // The current pass. A helper reads these only after it has claimed one of its chunks, and
    // the caller changes them only after every claimed chunk is done.
    ChunkTask task = nullptr;
    void* context = nullptr;
    // The background task, under the same rule with its own word.
    ChunkTask backgroundTask = nullptr;
    void* backgroundContext = nullptr;
    alignas(64) std::atomic<std::uint64_t> claim{0};
    alignas(64) std::atomic<std::uint32_t> done{0};  // chunks of the current pass that have run
    std::atomic<bool> callerSleeping{false};
    alignas(64) std::atomic<std::uint32_t> backgroundWord{0};
    std::atomic<bool> stopping{false};

    ~Pool() {
        stopping.store(true);
        for (const std::unique_ptr<Helper>& h : helpers) {
            h->bell.fetch_add(1);
            wakeOne(h->bell);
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
            wakeOne(pool.done);
        word = pool.claim.load(std::memory_order_acquire);
    }
}

// Runs the background task if it is still waiting for a helper.
void runBackground() {
    std::uint32_t word = pool.backgroundWord.load(std::memory_order_acquire);
    if (stateOf(word) != OPEN)
        return;
    const std::uint32_t task = word & ~3u;
    if (!pool.backgroundWord.compare_exchange_strong(word, task | RUNNING,
                                                     std::memory_order_acq_rel)) {
        return;  // taken back
    }
    pool.backgroundTask(pool.backgroundContext, 0, 1);
    pool.backgroundWord.store(task | ENDED, std::memory_order_release);
}

void helperMain(Helper& self, int thread) {
    std::uint32_t heard = 0;
    std::uint32_t joined = 0;
    for (;;) {
        // The first helper also looks for a background task, which rings only a sleeper.
        // Going to sleep stores `sleeping` and then reads the bell and the background word;
        // ring and startBackground store those and then read `sleeping`. Only sequentially
        // consistent operations on both sides keep each side's load from overtaking its store,
        // so that at least one of them sees the other: the helper its new work, or the caller
        // a sleeper to wake. (They are plain loads and stores on x86, and ordered ones on ARM.)
        const auto rung = [&] {
            return self.bell.load(std::memory_order_seq_cst) != heard ||
                   (thread == 1 &&
                    stateOf(pool.backgroundWord.load(std::memory_order_seq_cst)) == OPEN);
        };
        if (!pollFor(SPIN_TIME, rung)) {
            self.sleeping.store(true, std::memory_order_seq_cst);
            while (!rung()) waitWhileEqual(self.bell, heard);
            self.sleeping.store(false, std::memory_order_relaxed);
        }
        heard = self.bell.load(std::memory_order_acquire);
        if (pool.stopping.load())
            return;
        if (thread == 1)
            runBackground();
        const std::uint32_t pass = self.pass.load(std::memory_order_acquire);
        if (pass != joined) {
            joined = pass;
            work(pass, thread);
        }
    }
}

// Paired with the helper going to sleep (see helperMain): both sides sequentially consistent.
void ring(Helper& h) {
    h.bell.fetch_add(1, std::memory_order_seq_cst);
    if (h.sleeping.load(std::memory_order_seq_cst))
        wakeOne(h.bell);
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

int sleepingHelpers() {
    return static_cast<int>(
        std::count_if(pool.helpers.begin(), pool.helpers.end(),
                      [](const std::unique_ptr<Helper>& h) { return h->sleeping.load(); }));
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
        helper.pass.store(pass, std::memory_order_release);
        ring(helper);
    }
    work(pass, 0);
    // Only chunks that a helper claimed are still running.
    const auto finished = [count] { return pool.done.load(std::memory_order_acquire) == count; };
    if (!pollFor(SPIN_TIME, finished)) {
        pool.callerSleeping.store(true);
        for (std::uint32_t d = pool.done.load(); d != count; d = pool.done.load())
            waitWhileEqual(pool.done, d);
        pool.callerSleeping.store(false, std::memory_order_relaxed);
    }
}

bool backgroundFree() {
    return workerThreads() > 1 &&
           stateOf(pool.backgroundWord.load(std::memory_order_acquire)) != RUNNING;
}

void startBackground(ChunkTask task, void* context) {
    startHelpers(1);
    pool.backgroundTask = task;
    pool.backgroundContext = context;
    pool.background += 4;  // the task number sits above the state's two bits
    pool.backgroundWord.store(pool.background | OPEN, std::memory_order_seq_cst);
    // A polling helper sees the task by itself; only a sleeping one needs its bell, which costs
    // a system call. The store above and this load pair with the helper's going to sleep, like
    // ring: a helper falling asleep just now either sees the task or is seen asleep.
    Helper& helper = *pool.helpers.front();
    if (helper.sleeping.load(std::memory_order_seq_cst))
        ring(helper);
}

bool finishBackground(int patienceMicros) {
    std::uint32_t word = pool.backgroundWord.load(std::memory_order_acquire);
    while (stateOf(word) == OPEN) {
        if (pool.backgroundWord.compare_exchange_weak(word, (word & ~3u) | TAKEN_BACK,
                                                      std::memory_order_acq_rel)) {
            return false;
        }
    }
    return pollFor(std::chrono::microseconds(patienceMicros), [] {
        return stateOf(pool.backgroundWord.load(std::memory_order_acquire)) == ENDED;
    });
}
