#pragma once
namespace velmora::bench {
// What the benchmark program measures and what each row is, for --help;
// each *_bench.cpp defines it.
extern const char* const kAbout;
}  // namespace velmora::bench
