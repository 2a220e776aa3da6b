#include <benchmark/benchmark.h>

#include <string>

#include "platform/linux/terminal_renderer.h"
#include "bench/support/google_bench_main.h"

const char* const velmora::bench::kAbout =
    "The bytes and time the terminal renderer needs for typical screen changes.\n"
    "Rows: BM_BarMove moves a list's bar by one row; BM_ListScroll scrolls a 16-row list by one record with\n"
    "the scroll region (scroll:1) or by rewriting the rows (scroll:0); BM_FullRedraw redraws a whole screen.\n"
    "The argument (depth) is the colour depth: 1 sixteen colours, 2 256 colours, 3 true colour.";

namespace {

using namespace velmora::platform;

CellGrid list_screen(int bar_row) {
    CellGrid g;
    for (auto& c : g) c = Cell{' ', 0x1B};
    for (int r = 5; r < 21; ++r)
        for (int c = 0; c < 77; ++c)
            g[r * kColumns + 2 + c] = Cell{static_cast<std::uint8_t>('A' + (c + r) % 26),
                                           static_cast<std::uint8_t>(r == bar_row ? 0x70 : 0x1B)};
    return g;
}

// Frames that flip between two screens: the bytes written per frame.
void flip_between(benchmark::State& state, ScreenRenderer& r, const CellGrid& a, const CellGrid& b) {
    r.frame(a, 0, 0, {0x2F, 0x0F, true});
    std::size_t bytes = 0;
    bool flip = false;
    for (auto _ : state) {
        const std::string out = r.frame(flip ? a : b, 0, 0, {0x2F, 0x0F, true});
        bytes = out.size();
        flip = !flip;
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}

// Moving a list's bar by one row.
void BM_BarMove(benchmark::State& state) {
    ScreenRenderer r({{static_cast<ColourDepth>(state.range(0)), false}, CursorControl::Decscusr, true});
    flip_between(state, r, list_screen(5), list_screen(6));
}
BENCHMARK(BM_BarMove)->Arg(1)->Arg(2)->Arg(3);

// A list of 16 full rows of 77 columns inside a frame, its records from
// `first` on (neighbouring records differ in nearly every column).
CellGrid record_list(int first) {
    CellGrid g;
    for (auto& c : g) c = Cell{' ', 0x1B};
    for (int r = 0; r < kRows; ++r) g[r * kColumns] = g[r * kColumns + 79] = Cell{0xBA, 0x1B};
    for (int r = 5; r < 21; ++r) {
        const int record = r - 5 + first;
        for (int c = 0; c < 77; ++c)
            g[r * kColumns + 2 + c] =
                Cell{static_cast<std::uint8_t>('A' + (record * 7 + c * 13 + record * c) % 26), 0x1B};
    }
    return g;
}

// The list scrolled by one record, with the scroll region (scroll:1) and by
// rewriting the rows (scroll:0).
void BM_ListScroll(benchmark::State& state) {
    ScreenRenderer r({{static_cast<ColourDepth>(state.range(0)), false}, CursorControl::Decscusr, true,
                      state.range(1) != 0});
    flip_between(state, r, record_list(1), record_list(2));
}
BENCHMARK(BM_ListScroll)->ArgNames({"depth", "scroll"})->ArgsProduct({{1, 2, 3}, {0, 1}});

// A full redraw after the terminal was invalidated (resize, unblank).
void BM_FullRedraw(benchmark::State& state) {
    ScreenRenderer r({{static_cast<ColourDepth>(state.range(0)), false}, CursorControl::Decscusr, true});
    const CellGrid a = list_screen(5);
    std::size_t bytes = 0;
    for (auto _ : state) {
        r.invalidate();
        const std::string out = r.frame(a, 0, 0, {0x2F, 0x0F, true});
        bytes = out.size();
        benchmark::DoNotOptimize(out.data());
    }
    state.counters["bytes_per_frame"] = static_cast<double>(bytes);
}
BENCHMARK(BM_FullRedraw)->Arg(1)->Arg(2)->Arg(3);

}  // namespace
