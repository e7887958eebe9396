// A small pool of helper threads for the few passes whose work pays for them (the heaviest
// gravity frames, rebuilding long trails). The calling thread always takes part and the pieces
// of a pass are handed out one at a time, so a pass never waits for a helper that has not
// started: a busy machine only loses the helpers' share. Helpers that find no work sleep.
#pragma once

// The most threads a pass may use, the calling one included: the number of cores the machine
// reports (at least 1), unless setWorkerThreads chose fewer.
int workerThreads();

// For tests and benchmarks: limits every pass to `count` threads, clamped to 1 .. the number of
// cores. 0 returns to the default.
void setWorkerThreads(int count);

// One piece of a pass. `thread` is 0 on the calling thread and 1 .. threads - 1 on the helpers;
// no two pieces run on the same thread at once.
using ChunkTask = void (*)(void* context, int chunk, int thread);

// Runs task(context, chunk, thread) once for every chunk in [0, chunkCount) on at most
// `maxThreads` threads (and never more than workerThreads()), and returns when all have run.
// Chunks are handed out in increasing order, so every thread runs its own in increasing order.
// With one thread, or one chunk, everything runs on the calling thread in order.
// chunkCount <= 65535.
void runChunks(int chunkCount, int maxThreads, ChunkTask task, void* context);
