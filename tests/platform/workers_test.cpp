// The helper threads: every chunk of a pass runs exactly once, each thread runs its chunks in
// increasing order, and passes follow each other without a lost or a doubled chunk.
#include "platform/workers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <thread>
#include <vector>

namespace {

int cores() {
#if defined(QUILLMERE_AT_LEAST_TWO_CORES)
    return std::max(2, static_cast<int>(std::thread::hardware_concurrency()));
#else
    return std::max(1, static_cast<int>(std::thread::hardware_concurrency()));
#endif
}

class WorkersTest : public ::testing::Test {
   protected:
    void TearDown() override { setWorkerThreads(0); }
};

// What a pass saw: per chunk how often it ran and on which thread, and per thread the last
// chunk it ran (-1 before the first). A chunk that a thread runs after a higher one is counted.
struct Record {
    static constexpr int MAX_THREADS = 64;
    std::vector<std::atomic<int>> runs;
    std::vector<std::atomic<int>> thread;
    int last[MAX_THREADS];
    std::atomic<int> outOfOrder{0};
    std::atomic<int> badThread{0};
    int maxThreads;
    int sleepMicros;

    Record(int chunks, int threads, int micros)
        : runs(chunks), thread(chunks), maxThreads(threads), sleepMicros(micros) {
        for (int& l : last) l = -1;
    }

    static void task(void* context, int chunk, int t) {
        auto& r = *static_cast<Record*>(context);
        if (t < 0 || t >= r.maxThreads || t >= workerThreads()) {
            r.badThread++;
            return;
        }
        if (chunk <= r.last[t])
            r.outOfOrder++;
        r.last[t] = chunk;
        std::this_thread::sleep_for(std::chrono::microseconds(r.sleepMicros));
        r.runs[chunk]++;
        r.thread[chunk] = t;
    }
};

TEST_F(WorkersTest, EveryChunkRunsOnceOnAnAllowedThreadInOrder) {
    struct Case {
        int threads;     // setWorkerThreads
        int maxThreads;  // asked for by the pass
        int chunks;
        int passes;
        int sleepMicros;  // per chunk and between passes: long enough for every thread to sleep
    };
    const Case cases[] = {
        {1, 4, 50, 200, 0},   {2, 1, 50, 200, 0}, {2, 2, 1, 200, 0},  {2, 2, 7, 3000, 0},
        {0, 64, 300, 200, 0}, {2, 2, 0, 10, 0},   {2, 2, 6, 30, 300},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, at most " << c.maxThreads << ", "
                                        << c.chunks << " chunks, " << c.sleepMicros << " us");
        setWorkerThreads(c.threads);
        for (int pass = 0; pass < c.passes; pass++) {
            std::this_thread::sleep_for(std::chrono::microseconds(c.sleepMicros));
            Record r(c.chunks, c.maxThreads, c.sleepMicros);
            runChunks(c.chunks, c.maxThreads, Record::task, &r);
            ASSERT_EQ(r.badThread, 0) << "pass " << pass;
            ASSERT_EQ(r.outOfOrder, 0) << "pass " << pass;
            for (int k = 0; k < c.chunks; k++) {
                ASSERT_EQ(r.runs[k], 1) << "pass " << pass << ", chunk " << k;
                // One thread allowed: everything runs on the calling thread.
                if (std::min(c.maxThreads, workerThreads()) == 1) {
                    ASSERT_EQ(r.thread[k], 0);
                }
            }
        }
    }
}

// A background task either runs to its end on a helper, or, when no helper had started it by
// the time it is finished, is taken back and never runs. A task that outlasts the patience
// goes on, and no other task is accepted until it has ended.
TEST_F(WorkersTest, BackgroundTaskRunsToItsEndOrIsTakenBack) {
    setWorkerThreads(1);
    EXPECT_FALSE(backgroundFree()) << "one thread: no helper to hand a task to";
    if (cores() < 2)
        GTEST_SKIP() << "one core";
    setWorkerThreads(2);
    const auto count = [](void* context, int, int thread) {
        EXPECT_EQ(thread, 1);
        static_cast<std::atomic<int>*>(context)->fetch_add(1);
    };
    int ran = 0, takenBack = 0;
    for (int round = 0; round < 1000; round++) {
        ASSERT_TRUE(backgroundFree()) << "round " << round;
        std::atomic<int> runs{0};
        startBackground(count, &runs);
        // Finished at once, or once the helper has had the time to run it.
        if (round % 2 == 1) {
            const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(100);
            while (runs == 0 && std::chrono::steady_clock::now() < until) std::this_thread::yield();
        }
        if (finishBackground(100000)) {
            ASSERT_EQ(runs, 1) << "round " << round;
            ran++;
        } else {
            std::this_thread::sleep_for(std::chrono::microseconds(50));
            ASSERT_EQ(runs, 0) << "round " << round;
            takenBack++;
        }
    }
    EXPECT_GT(ran, 0);
    EXPECT_GT(takenBack, 0);

    std::atomic<int> runs{0};
    const auto slow = [](void* context, int, int) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        static_cast<std::atomic<int>*>(context)->fetch_add(1);
    };
    // A helper that falls asleep just as a task arrives may miss it once; the task is then
    // taken back, and the next one wakes the helper.
    bool started = false;
    for (int attempt = 0; attempt < 3 && !started; attempt++) {
        startBackground(slow, &runs);
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(1);
        while (backgroundFree() && std::chrono::steady_clock::now() < until)
            std::this_thread::yield();
        started = !backgroundFree();
        if (!started) {
            ASSERT_FALSE(finishBackground(0));
        }
    }
    ASSERT_TRUE(started);
    EXPECT_FALSE(finishBackground(100)) << "it takes far longer than the patience";
    EXPECT_FALSE(backgroundFree()) << "still running";
    while (!backgroundFree()) std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_EQ(runs, 1);
}

// A helper that has gone to sleep wakes for every pass that rings it. A lost wake-up would not
// give a wrong result (the caller runs what nobody claimed) but would stall a pass that waits
// for its partner: each pass here has two chunks that wait for each other, up to a patience far
// beyond any wake-up, and no frame may wait that long.
TEST_F(WorkersTest, SleepingHelperWakesForEveryPass) {
    if (cores() < 2)
        GTEST_SKIP() << "one core";
    setWorkerThreads(2);
    struct Meeting {
        std::atomic<bool> arrived[2] = {false, false};
        std::atomic<int> stalled{0};
    };
    const auto meet = [](void* context, int chunk, int) {
        auto& m = *static_cast<Meeting*>(context);
        m.arrived[chunk] = true;
        const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(200);
        while (!m.arrived[1 - chunk]) {
            if (std::chrono::steady_clock::now() > until) {
                m.stalled++;
                return;
            }
            std::this_thread::yield();
        }
    };
    runChunks(
        2, 2, [](void*, int, int) {}, nullptr);  // starts the helper
    for (int frame = 0; frame < 3000; frame++) {
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(2);
        while (sleepingHelpers() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::microseconds(20));
        ASSERT_EQ(sleepingHelpers(), 1) << "the idle helper never went to sleep";
        Meeting m;
        runChunks(2, 2, meet, &m);
        ASSERT_EQ(m.stalled, 0) << "frame " << frame << " waited beyond the patience";
    }
}

TEST_F(WorkersTest, ThreadCountIsClampedToTheCores) {
    EXPECT_EQ(workerThreads(), cores());
    setWorkerThreads(1);
    EXPECT_EQ(workerThreads(), 1);
    setWorkerThreads(cores() + 5);
    EXPECT_EQ(workerThreads(), cores());
    setWorkerThreads(-3);
    EXPECT_EQ(workerThreads(), cores());
    setWorkerThreads(0);
    EXPECT_EQ(workerThreads(), cores());
}

}  // namespace
