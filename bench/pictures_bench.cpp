// Formatting and deformatting through the application's pictures.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "engine/frame/national_texts.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "bench/support/google_bench_main.h"

// Two runners do the work, one for each direction, and the small functions below hand them a
// picture notation and sample inputs. A runner builds the descriptor and the national texts once,
// before the timed loop, then converts one sample per iteration, going round the list. A row's
// time is therefore an average over its samples.
const char* const velmora::bench::kAbout =
    "Formatting and deformatting through the application's pictures.\n"
    "Rows: Format* turns one value into its text through a numeric, currency, date, long date or\n"
    "pattern picture; Deformat* reads one text back into a value.";

namespace {

using namespace velmora::frame;

// values must not be empty, since the index is taken modulo its size; with five values, iteration
// 5 is back at values[0].
void run_format(benchmark::State& state, const char* notation, std::vector<std::string> values) {
    const std::vector<std::uint8_t> d = picture_descriptor(notation);
    const NationalTexts texts;
    std::size_t i = 0;
    for (auto _ : state) {
        // The picture is passed from the descriptor's second byte on.
        std::string s = format_picture(d.data() + 1, values[i++ % values.size()], texts);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void run_deformat(benchmark::State& state, const char* notation, std::vector<std::string> texts_shown) {
    const std::vector<std::uint8_t> d = picture_descriptor(notation);
    const NationalTexts texts;
    std::size_t i = 0;
    for (auto _ : state) {
        // A constant 2026, not a clock reading, keeps the input the same on every run.
        std::string s = deformat_picture(d.data() + 1, texts_shown[i++ % texts_shown.size()], texts, 2026);
        benchmark::DoNotOptimize(s);
    }
    state.SetItemsProcessed(state.iterations());
}

void FormatNumeric(benchmark::State& state) {
    // The samples include zero, a negative value and one with three decimals for a picture that
    // shows two.
    run_format(state, "number 9.2 [##,###.##]", {"1234.5", "0", "99999.99", "12.345", "-7"});
}
void FormatCurrency(benchmark::State& state) {
    run_format(state, "number 9.2 [$#,###.##]", {"22.75", "1234.5", "0.5"});
}
void FormatDate(benchmark::State& state) { run_format(state, "date style 1", {"68674", "69028", "0", "109211"}); }
void FormatLongDate(benchmark::State& state) { run_format(state, "date style 4", {"68674", "68917"}); }
void FormatPattern(benchmark::State& state) {
    // The picture has ten digit places; the second value brings only seven digits.
    run_format(state, "p(###)-###-####p", {"2125551234", "5551234"});
}
void DeformatNumeric(benchmark::State& state) {
    run_deformat(state, "number 9.2 [##,###.##]", {" 1,234.50", "     0.00", "99,999.99"});
}
void DeformatDate(benchmark::State& state) { run_deformat(state, "date style 1", {" 1/05/89", "12/25/89"}); }

BENCHMARK(FormatNumeric);
BENCHMARK(FormatCurrency);
BENCHMARK(FormatDate);
BENCHMARK(FormatLongDate);
BENCHMARK(FormatPattern);
BENCHMARK(DeformatNumeric);
BENCHMARK(DeformatDate);

}  // namespace
