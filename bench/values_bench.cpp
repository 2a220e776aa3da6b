// Assignment through the conversion matrix and comparison, operations per second.
#include <benchmark/benchmark.h>

#include <cstring>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/runtime.h"
#include "engine/frame/value_interface.h"
#include "platform/headless/headless_platform.h"
#include "bench/support/google_bench_main.h"

const char* const velmora::bench::kAbout =
    "Assignment through the conversion matrix and comparison, one operation per iteration.\n"
    "Rows: Assign<Source>To<Destination> is one assignment between those kinds of value; PushAndPopLong\n"
    "one push and pop of the long stack; Compare* one comparison.";

using namespace velmora::frame;

namespace {

// The program is loaded first, since the variables are then added to the runtime's own global
// table. Starting bytes are copied straight into that table, so no conversion takes part in the
// set-up.
struct Machine {
    Machine() {
        Program p;
        auto& t = p.new_table("GLOBAL", true);
        p.new_module("MAIN", t);
        rt.load(std::move(p));
        TableBuilder b(rt.global_table());
        long_a = b.long_variable(b.data(4));
        long_b = b.long_variable(b.data(4));
        short_a = b.short_variable(b.data(2));
        real_a = b.real_variable(b.data(8));
        decimal_a = b.decimal_variable(b.data(6), 9, 2);
        string_a = b.string_variable(b.data(std::vector<std::uint8_t>(30, ' ')), 30);
        string_b = b.string_variable(b.data(std::vector<std::uint8_t>(30, ' ')), 30);
        text_number = b.string_constant("  1234.5678");
        const double v = 1234.5678;
        std::memcpy(rt.global_table().data_at(rt.resolve(real_a).data_offset(1)), &v, 8);
        // The names share eight characters and differ in the ninth, H against A, so a comparison
        // has to pass a common prefix. The other 20 bytes stay blank.
        std::memcpy(rt.global_table().data_at(rt.resolve(string_a).data_offset(1)), "SMITH JOHN", 10);
        std::memcpy(rt.global_table().data_at(rt.resolve(string_b).data_offset(1)), "SMITH JOAN", 10);
    }
    // Members are built in the order declared: rt takes its platform from hp, and vi works on rt,
    // so this order must stay.
    velmora::platform::HeadlessPlatform hp{"/tmp"};
    Runtime rt{hp.platform()};
    ValueInterface vi{rt};
    SymbolId long_a, long_b, short_a, real_a, decimal_a, string_a, string_b, text_number;
};

// The machine is built before the timed loop, so its cost is not counted. It serves all iterations
// of a call, and what one stores is there for the next; each call builds a new one.
template <typename F>
void run(benchmark::State& state, F f) {
    Machine m;
    for (auto _ : state) f(m);
    // One item per iteration makes the items per second the operations per second.
    state.SetItemsProcessed(state.iterations());
}

void AssignLongToLong(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.long_a, m.long_b); }); }
void AssignLongToShort(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.long_a, m.short_a); }); }
void AssignRealToDecimal(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.real_a, m.decimal_a); }); }
void AssignDecimalToReal(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.decimal_a, m.real_a); }); }
void AssignTextToReal(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.text_number, m.real_a); }); }
void AssignRealToString(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.real_a, m.string_b); }); }
void AssignStringToString(benchmark::State& s) { run(s, [](Machine& m) { m.vi.ASSIGN(m.string_a, m.string_b); }); }
// The pop takes back what the push added, so the stack does not grow with the iterations; the pair
// counts as one operation.
void PushAndPopLong(benchmark::State& s) {
    run(s, [](Machine& m) {
        m.vi.PUSH_LONG(m.long_a);
        m.vi.POP_LONG(m.long_b);
    });
}
void CompareLongs(benchmark::State& s) { run(s, [](Machine& m) { m.vi.COMPARE(m.long_a, m.long_b); }); }
void CompareStrings(benchmark::State& s) { run(s, [](Machine& m) { m.vi.COMPARE(m.string_a, m.string_b); }); }
// Both sides stand for 1234.5678, the text with two leading blanks, so the operands differ in kind
// and not in amount.
void CompareTextWithNumber(benchmark::State& s) { run(s, [](Machine& m) { m.vi.COMPARE(m.text_number, m.real_a); }); }

}  // namespace

BENCHMARK(AssignLongToLong);
BENCHMARK(AssignLongToShort);
BENCHMARK(AssignRealToDecimal);
BENCHMARK(AssignDecimalToReal);
BENCHMARK(AssignTextToReal);
BENCHMARK(AssignRealToString);
BENCHMARK(AssignStringToString);
BENCHMARK(PushAndPopLong);
BENCHMARK(CompareLongs);
BENCHMARK(CompareStrings);
BENCHMARK(CompareTextWithNumber);
