// The main of the Google Benchmark programs: --help tells what the program
// measures before the library's own flags, and an argument the library does
// not know is refused with exit code 2.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

#include "bench/support/google_bench_main.h"

int main(int argc, char** argv) {
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--help") == 0 || std::strcmp(argv[i], "-h") == 0) {
            std::printf("Usage: %s [--benchmark_filter=REGEX] [--benchmark_repetitions=N] [other --benchmark_ flags]\n%s\n"
                        "Columns: Time and CPU are the wall-clock and CPU time of one iteration; items_per_second\n"
                        "counts the operations of an iteration per second. The library's own flags follow.\n\n",
                        argv[0], velmora::bench::kAbout);
            break;
        }
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 2;
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
