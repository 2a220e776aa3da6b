// The record statements on the inventory file: adding in ascending and in
// random key order, and exact lookups by key value (flushes off, so the
// figures are the engine's own work, not the disk's).
#include <benchmark/benchmark.h>

#include <random>

#include "tests/engine/files/file_fixture.h"
#include "bench/support/google_bench_main.h"

// Both benchmarks load a one-file harness through fill(), which sets three fields of the record
// and then calls ADD. BM_Add times that load, while BM_GetByKey loads before its timed loop and
// times only the lookups. The lookups depend on fill(): they repeat its random numbers to arrive
// at the field values it stored.
const char* const velmora::bench::kAbout =
    "The record statements on the inventory file, flushes off (the engine's own work, not the disk's).\n"
    "Rows: BM_Add/2000/0 adds 2000 records in ascending key order, BM_Add/2000/1 in random order\n"
    "(a fresh file each iteration); BM_GetByKey/5000 is one exact GET by key value in a file of 5000.";

namespace {

using namespace velmora;
using files::testing::Harness;

// The single number v decides all three fields, so a record can be rebuilt from v alone: 1234
// gives 70012, SN1234 and 234.
void fill(Harness& h, int count, bool random_order) {
    std::mt19937 rng(7);
    for (int i = 0; i < count; ++i) {
        const int v = random_order ? static_cast<int>(rng() % 1000000) : i;
        h.set_number(0, 1, 70000 + v / 100);
        h.set_text(0, 5, "SN" + std::to_string(v));
        h.set_number(0, 9, v % 1000);
        h.fe.ADD(h.at(0).file);
    }
}

void BM_Add(benchmark::State& state) {
    const bool random_order = state.range(1) != 0;
    for (auto _ : state) {
        // Building the harness and creating the file stay out of the measured time.
        state.PauseTiming();
        Harness h({files::testing::household("INVENTOR")});
        h.fs.skip_flush = true;
        h.fe.CREATE(h.at(0).file);
        state.ResumeTiming();
        fill(h, static_cast<int>(state.range(0)), random_order);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(BM_Add)->Args({2000, 0})->Args({2000, 1})->Unit(benchmark::kMillisecond);

void BM_GetByKey(benchmark::State& state) {
    Harness h({files::testing::household("INVENTOR")});
    h.fs.skip_flush = true;
    h.fe.CREATE(h.at(0).file);
    fill(h, static_cast<int>(state.range(0)), true);
    // Same seed, same modulus and one draw per record as in fill(), so these are the values it
    // added; change both sides together.
    std::mt19937 rng(7);
    std::vector<int> values;
    for (int i = 0; i < state.range(0); ++i) values.push_back(static_cast<int>(rng() % 1000000));
    std::size_t at = 0;
    for (auto _ : state) {
        const int v = values[at++ % values.size()];
        h.set_number(0, 1, 70000 + v / 100);
        h.set_text(0, 5, "SN" + std::to_string(v));
        h.set_number(0, 9, v % 1000);
        benchmark::DoNotOptimize(h.fe.GET(h.at(0).file, h.at(0).key));
    }
}
BENCHMARK(BM_GetByKey)->Arg(5000);

}  // namespace
