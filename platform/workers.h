// A small pool of helper threads for the few passes whose work pays for them (the heaviest
// gravity frames, rebuilding long trails). The calling thread never waits for a helper that has
// not started: it takes part in every pass, and work handed to the background is taken back
// when no helper picked it up. A busy machine therefore only loses the helpers' share. Helpers
// that find nothing to do poll for a few microseconds, offering their core to any other thread
// that wants it, and then sleep.
#pragma once

// The most threads a pass may use, the calling one included: the number of cores the machine
// reports (at least 1), unless setWorkerThreads chose fewer.
int workerThreads();

// For tests and benchmarks: limits every pass to `count` threads, clamped to 1 .. the number of
// cores. 0 returns to the default.
void setWorkerThreads(int count);

// For tests: how many helpers are asleep at this moment (not polling, not working).
int sleepingHelpers();

// One piece of a pass. `thread` is 0 on the calling thread and 1 .. threads - 1 on the helpers;
// no two pieces run on the same thread at once.
using ChunkTask = void (*)(void* context, int chunk, int thread);

// Runs task(context, chunk, thread) once for every chunk in [0, chunkCount) on at most
// `maxThreads` threads (and never more than workerThreads()), and returns when all have run.
// Chunks are handed out in increasing order, so every thread runs its own in increasing order.
// With one thread, or one chunk, everything runs on the calling thread in order.
// chunkCount <= 65535.
void runChunks(int chunkCount, int maxThreads, ChunkTask task, void* context);

// True when a task may be handed to the background: there may be a helper (more than one
// thread), and the task handed over last has ended or was taken back. While it is false the
// caller must leave alone whatever that task reads and writes.
bool backgroundFree();

// Hands task(context, 0, 1) to the first helper to run while the caller goes on; only when
// backgroundFree(). Every task handed over is followed by finishBackground before the next.
void startBackground(ChunkTask task, void* context);

// Ends the background task handed over last: true when it has run to its end, waiting for it
// for up to `patienceMicros` microseconds if it is running. False when no helper had started it
// (it never will now) or it did not end in time (it goes on, and backgroundFree() stays false
// until it ends).
bool finishBackground(int patienceMicros);
