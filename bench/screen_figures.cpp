// Figures for screens and field entry, run by hand:
//   build/bench/screen_figures [--keys 20000]
// Prints the bytes the terminal receives for one typed character in a
// field and for opening and closing a 16 x 52 window over a full screen
// (16 colours, as the Linux renderer writes them), the time from a key
// to the redrawn field in the headless engine (its clock running, as on a
// terminal) and the frames presented per key.
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include "bench/support/bench_options.h"
#include "bench/support/running_clock.h"
#include "engine/engine.h"
#include "engine/frame/picture_builder.h"
#include "engine/screen/screen_builder.h"
#include "platform/headless/headless_platform.h"
#include "platform/linux/terminal_renderer.h"

using namespace velmora;
using frame::SymbolId;
using screen::Line;

namespace {

// A display that turns each frame into the bytes the terminal would get.
class MeasuredDisplay final : public platform::Display {
public:
    void present(const platform::CellGrid& cells, int row, int column, platform::CursorShape shape) override {
        last = renderer.frame(cells, row, column, shape).size();
        frames.push_back(last);
    }
    void tone(int, int) override {}
    void set_blanked(bool) override {}
    void set_border(std::uint8_t) override {}
    platform::ColourDepth colour_depth() const override { return platform::ColourDepth::Sixteen; }

    platform::ScreenRenderer renderer{{{platform::ColourDepth::Sixteen, false}, platform::CursorControl::Decscusr, true}};
    std::size_t last = 0;
    std::vector<std::size_t> frames;
};

struct Bench {
    std::string dir;
    platform::HeadlessPlatform hp;
    MeasuredDisplay display;
    bench::RunningClock clock;
    platform::Platform platform;
    Engine engine;
    frame::DescriptorTable* module = nullptr;

    explicit Bench(std::string d)
        : dir(std::move(d)),
          hp(dir),
          platform{display, hp.keyboard, clock, hp.files, hp.printer, hp.console, hp.signals, hp.environment},
          engine(platform) {
        frame::Program p;
        auto& g = p.new_table("GLOBAL", true);
        p.new_module("MAIN", g);
        engine.rt.load(std::move(p));
        engine.screen.start_display();
        engine.keyboard.start();
        engine.screen.apply_options();
        engine.rt.engine_initialised = true;
        module = &engine.rt.program().new_table("MODULE", false);
        module->entries = {4, 0, 0x80, 0, 0xFF, 0xFF, 0xFF};
        engine.rt.push_tables(*module);
        engine.keyboard.wait_hook = [this] {
            if (hp.keyboard.empty()) {
                std::fprintf(stderr, "screen_figures: the key script ran out\n");
                std::exit(1);
            }
        };
    }
    screen::TextScreen& text() { return engine.screen.text; }
};

std::string fresh_directory() {
    std::string pattern = (std::filesystem::temp_directory_path() / "velmora-screen-bench-XXXXXX").string();
    if (::mkdtemp(pattern.data()) == nullptr) std::exit(1);
    return pattern + "/";
}

}  // namespace

int main(int argc, char** argv) {
    std::size_t count = 20000;
    bench::read_options(argc, argv,
                        "Bytes the terminal receives for screen changes, and the time from a key to the redrawn field.",
                        {{"--keys", "N", "keys typed for the timing (default 20000)",
                          [&](const std::string& v) { return bench::parse_count(v, count); }}});
    const long keys = static_cast<long>(count);

    const std::string dir = fresh_directory();
    {
        Bench b(dir);
        frame::TableBuilder t(*b.module);
        screen::ScreenBuilder sb(t);
        const SymbolId name = t.string_variable(t.data(std::vector<std::uint8_t>(30, ' ')), 30);
        const SymbolId s30 = t.add(frame::picture_descriptor("text 30"));

        // A full screen with a frame and some texts, and a form window over it.
        sb.full_screen({{0x17}});
        sb.frame(1, 1, 25, 80, {0x1F}, Line::Double);
        for (int r = 3; r < 24; r += 2) sb.label(r, 4, "A line of text on the list behind the window", {0x1E});
        const SymbolId full = sb.end();
        sb.window(16, 52, {{0x1F}});
        sb.box(1, 1, 16, 52, {0x1F}, Line::Single);
        sb.label(3, 3, "Name", {0x1E});
        sb.entry(3, 10, {.use = name, .picture = s30, .look = {0x1F}, .selected = 0x70});
        const SymbolId window = sb.end();

        b.engine.screen.screens.OPEN_SCREEN(full);
        b.text().flush();
        b.text().set_area(4, 12, 1, 0);
        b.engine.screen.screens.OPEN_SCREEN(window);
        b.text().flush();
        const std::size_t open_bytes = b.display.last;
        b.engine.screen.screens.close_top();
        b.text().flush();
        const std::size_t close_bytes = b.display.last;
        b.engine.screen.screens.OPEN_SCREEN(window);
        b.text().flush();

        // One character typed into the field: the frame shown before the next key wait.
        b.display.frames.clear();
        b.hp.keyboard.type("x");
        b.hp.keyboard.push(0x1C0D);
        b.engine.screen.entry.ACCEPT();
        // frames: the field entered, then after 'x'.
        const std::size_t char_bytes = b.display.frames.size() >= 2 ? b.display.frames[1] : 0;
        if (std::getenv("SCREEN_FIGURES_FRAMES") != nullptr)
            for (std::size_t f : b.display.frames) std::printf("frame %zu bytes\n", f);

        // Key to redrawn field: 'x' and Left in turn, timed over one ACCEPT.
        b.engine.screen.entry.SELECT_FIELD(t.long_constant(1));
        for (long i = 0; i < keys; ++i) {
            if (i % 2 == 0) b.hp.keyboard.type("x");
            else b.hp.keyboard.push(0x4B00);
        }
        b.hp.keyboard.push(0x1C0D);
        b.display.frames.clear();
        const auto start = std::chrono::steady_clock::now();
        b.engine.screen.entry.ACCEPT();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double frames_per_key = static_cast<double>(b.display.frames.size()) / static_cast<double>(keys + 1);

        std::printf("screen figures (16 colours)\n");
        std::printf("  bytes for one typed character in a field   %6zu   (goal < 40)\n", char_bytes);
        std::printf("  bytes to open a 16 x 52 window over a full screen  %6zu\n", open_bytes);
        std::printf("  bytes to close it again                    %6zu\n", close_bytes);
        std::printf("  key to redrawn field, headless             %9.2f us   (goal well under 1000 us; %ld keys)\n",
                    seconds * 1e6 / static_cast<double>(keys + 1), keys + 1);
        std::printf("  frames presented per key (typed ahead)     %9.2f\n", frames_per_key);
    }
    std::filesystem::remove_all(dir);
    return 0;
}
