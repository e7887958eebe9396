// The benchmarks' entry point: Google Benchmark's own flags, and two of ours that pin down what is
// measured, so that two builds can be compared side by side (tools/web/bench.sh):
//   --simd=NAME   the instruction set Highway dispatches to, by its name (SSE4, AVX2, AVX3 ...),
//                 among those compiled in and offered by this CPU; the best one otherwise
//   --threads=N   at most N worker threads; all cores otherwise
#include <benchmark/benchmark.h>
#include <hwy/targets.h>

#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "platform/simd.h"
#include "platform/workers.h"

namespace {

// The compiled and offered instruction sets, separated by blanks, for an error message.
std::string availableTargets() {
    std::string names;
    for (const auto target : hwy::SupportedAndGeneratedTargets()) {
        names += names.empty() ? "" : " ";
        names += hwy::TargetName(target);
    }
    return names;
}

bool chooseTarget(std::string_view name) {
    for (const auto target : hwy::SupportedAndGeneratedTargets()) {
        if (name == hwy::TargetName(target)) {
            hwy::SetSupportedTargetsForTest(target);
            return true;
        }
    }
    return false;
}

bool chooseThreads(std::string_view count) {
    const std::string text(count);
    char* end = nullptr;
    const long n = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || n < 1 || n > 1024)
        return false;
    setWorkerThreads(static_cast<int>(n));
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    // Our flags are taken out before Google Benchmark reads the rest.
    std::vector<char*> rest;
    for (int i = 0; i < argc; i++) {
        const std::string_view arg = argv[i];
        if (i > 0 && arg.substr(0, 7) == "--simd=") {
            if (!chooseTarget(arg.substr(7))) {
                std::fprintf(stderr, "%s: no instruction set %s here; there are: %s\n", argv[0],
                             argv[i] + 7, availableTargets().c_str());
                return 2;
            }
        } else if (i > 0 && arg.substr(0, 10) == "--threads=") {
            if (!chooseThreads(arg.substr(10))) {
                std::fprintf(stderr, "%s: %s is not a number of threads\n", argv[0], argv[i]);
                return 2;
            }
        } else {
            rest.push_back(argv[i]);
        }
    }
    int restCount = static_cast<int>(rest.size());
    rest.push_back(nullptr);
    // What the run measured, in the report's context.
    benchmark::AddCustomContext("simd", simdTargetName());
    benchmark::AddCustomContext("worker_threads", std::to_string(workerThreads()));
    benchmark::Initialize(&restCount, rest.data());
    if (benchmark::ReportUnrecognizedArguments(restCount, rest.data()))
        return 1;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
