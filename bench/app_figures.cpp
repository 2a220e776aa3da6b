// Figures for the whole program on the headless machine, run by hand:
//   build/bench/app_figures [--sizes 10000,100000,1000000] [--keys 50] [--lname 100000] [--dir /tmp/velmora-app-bench]
//                           [--keep]
// For each size: the time from start to the main menu, the time to open the
// item list (its total reads the whole file), the time per key for Down at
// the bottom row, PgDn and Ctrl-PgDn, the bytes a terminal gets per Down
// scroll and the frames presented for it, and the peak memory of the process
// that measured it: each size is measured in a process of its own, its files
// made by a child of that process, so the peak is that size's alone.
// The clock runs (bench/support/running_clock.h), so the screen is paced as
// on a terminal. Then the special dates'
// last-name view over its own file: the time per character typed into its
// "Find" locator, each placing the list.
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "app/household.h"
#include "bench/support/bench_options.h"
#include "bench/support/running_clock.h"
#include "engine/engine.h"
#include "engine/frame/date_time.h"
#include "platform/headless/headless_platform.h"
#include "platform/linux/terminal_renderer.h"

using namespace velmora;
namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

// The cells as a terminal would get them: every presented frame is turned
// into the bytes of the terminal renderer and counted.
class MeasuredDisplay final : public platform::Display {
public:
    MeasuredDisplay() : renderer_(platform::ScreenRenderer::Settings{}) {}
    void present(const platform::CellGrid& cells, int row, int column, platform::CursorShape shape) override {
        bytes += renderer_.frame(cells, row, column, shape).size();
        ++frames;
    }
    void tone(int, int) override {}
    void set_blanked(bool) override {}
    void set_border(std::uint8_t) override {}
    platform::ColourDepth colour_depth() const override { return platform::ColourDepth::Sixteen; }

    std::size_t bytes = 0;
    std::size_t frames = 0;

private:
    platform::ScreenRenderer renderer_;
};

// Runs `fill` on a headless engine over DIR with the household's files declared.
void seed_files(const std::string& dir, const std::function<void(Engine&, const app::Dictionary&)>& fill) {
    platform::HeadlessPlatform hp(dir);
    Engine engine(hp.platform());
    app::Dictionary d;
    engine.run([&](Engine& e) {
        frame::Program p;
        auto& t = p.new_table("GLOBAL", true);
        frame::TableBuilder b(t);
        b.add({0, 0, 0, 0, 0});
        d = app::declare_dictionary(b);
        auto& m = p.new_module("MAIN", t);
        m.start_entry = [&] { fill(e, d); };
        return p;
    });
}

void seed(const std::string& dir, std::size_t n) {
    seed_files(dir, [n](Engine& e, const app::Dictionary& d) {
        const auto& inv = d.file("INVENTOR");
        e.files.CREATE(inv.file);
        e.files.set_flush_after_change(inv.file, false);
        std::uint32_t random = 12345;
        for (std::size_t i = 0; i < n; ++i) {
            random = random * 1103515245u + 12345u;
            e.values.CLEAR_VALUE(inv.record);
            e.rt.push_long(frame::standard_date(1990, 1, 1) + static_cast<std::int32_t>(random % 13000));
            e.values.POP_LONG(inv.field("INV:DATE_PURCH"));
            e.rt.push_string("Item number " + std::to_string(i));
            e.values.POP_STRING(inv.field("INV:ITEM_DESC"));
            e.rt.push_string("SN" + std::to_string(random % 100000000));
            e.values.POP_STRING(inv.field("INV:SERIAL_NO"));
            e.rt.push_real(static_cast<double>(random % 9999999) / 100.0);
            e.values.POP_REAL(inv.field("INV:COST"));
            e.files.ADD(inv.file);
        }
    });
}

struct Figures {
    double start_to_menu = 0, open_list = 0, down = 0, page_down = 0, last_page = 0;
    double down_bytes = 0, down_frames = 0;
    int exit_code = 0;  // of the run; -1 when it ended before the last step
};

constexpr std::uint16_t kEnter = 0x1C0D, kEsc = 0x011B, kDown = 0x5000, kPgDn = 0x5100, kCtrlPgDn = 0x7600,
                        kCtrlPgUp = 0x8400;

Figures measure(const std::string& dir, int keys) {
    platform::HeadlessPlatform hp(dir);
    MeasuredDisplay display;
    bench::RunningClock clock;
    platform::Platform machine{display, hp.keyboard, clock, hp.files, hp.printer, hp.console, hp.signals,
                               hp.environment};
    Engine engine(machine);
    app::Household household(engine);
    Figures f;

    // Each step runs when the program waits for a key with none left: the
    // time since the keys of the step before is theirs.
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    auto mark = Clock::now();
    double* into = &f.start_to_menu;
    int repeat = 1;
    std::size_t bytes_before = 0, frames_before = 0;
    const auto lap = [&] {
        const double s = std::chrono::duration<double>(Clock::now() - mark).count();
        if (into) *into += s / repeat;
    };
    const auto send = [&](std::uint16_t word, int times, double* target) {
        into = target;
        repeat = times;
        mark = Clock::now();
        for (int i = 0; i < times; ++i) hp.keyboard.push(word);
    };
    steps.push_back([&] { lap(); send(kEnter, 1, &f.open_list); });
    steps.push_back([&] { lap(); send(kDown, 15, nullptr); });  // the bar to the bottom row
    steps.push_back([&] {
        lap();
        bytes_before = display.bytes;
        frames_before = display.frames;
        send(kDown, keys, &f.down);
    });
    steps.push_back([&] {
        lap();
        f.down_bytes = static_cast<double>(display.bytes - bytes_before) / keys;
        f.down_frames = static_cast<double>(display.frames - frames_before) / keys;
        send(kPgDn, keys, &f.page_down);
    });
    steps.push_back([&] {
        lap();
        into = nullptr;
        f.last_page = 0;
        for (int i = 0; i < keys; ++i) {
            hp.keyboard.push(kCtrlPgDn);
            hp.keyboard.push(kCtrlPgUp);
        }
        into = &f.last_page;
        repeat = 2 * keys;
        mark = Clock::now();
    });
    steps.push_back([&] {
        lap();
        into = nullptr;
        hp.keyboard.push(kEsc);
        hp.keyboard.push(kEsc);
    });
    engine.keyboard.wait_hook = [&] {
        if (!hp.keyboard.empty()) return;
        if (next < steps.size()) steps[next++]();
    };
    mark = Clock::now();
    f.exit_code = engine.run([&](Engine&) { return household.build(); });
    if (next < steps.size()) f.exit_code = f.exit_code == 0 ? -1 : f.exit_code;
    return f;
}

void seed_special(const std::string& dir, std::size_t n) {
    seed_files(dir, [n](Engine& e, const app::Dictionary& d) {
        const auto& spe = d.file("SPECIAL");
        e.files.CREATE(spe.file);
        e.files.set_flush_after_change(spe.file, false);
        std::uint32_t random = 777;
        for (std::size_t i = 0; i < n; ++i) {
            std::string name;
            for (int c = 0; c < 8; ++c) {
                random = random * 1103515245u + 12345u;
                name += static_cast<char>('A' + (random >> 16) % 26);
            }
            e.values.CLEAR_VALUE(spe.record);
            e.rt.push_string(name);
            e.values.POP_STRING(spe.field("SPE:LASTN"));
            e.rt.push_string("First");
            e.values.POP_STRING(spe.field("SPE:FIRSTN"));
            e.rt.push_string(std::to_string(10 + random % 90) + "/01/90");
            e.values.POP_STRING(spe.field("SPE:DATES"));
            e.files.ADD(spe.file);
        }
    });
}

// The last-name view: characters typed one at a time, each placing the
// list (no more typing waits); every fourth a Backspace run, not timed,
// takes the text back to nothing.
double measure_lname(const std::string& dir, int characters) {
    platform::HeadlessPlatform hp(dir);
    bench::RunningClock clock;
    platform::Platform machine{hp.display, hp.keyboard, clock, hp.files, hp.printer, hp.console, hp.signals,
                               hp.environment};
    Engine engine(machine);
    app::Household household(engine);
    constexpr std::uint16_t kRight = 0x4D00, kBackspace = 0x0E08;
    std::vector<std::function<void()>> steps;
    std::size_t next = 0;
    double total = 0;
    auto mark = Clock::now();
    bool timed = false;
    const auto lap = [&] {
        if (timed) total += std::chrono::duration<double>(Clock::now() - mark).count();
        timed = false;
    };
    steps.push_back([&] {
        for (std::uint16_t k : {kDown, kDown, kDown, kRight, kEnter, kDown, kEnter}) hp.keyboard.push(k);
    });
    const std::string letters = "SMITHJONESQXBAKERZW";
    for (int i = 0; i < characters; ++i) {
        steps.push_back([&, i] {
            lap();
            if (i % 4 == 0 && i > 0)
                for (int b = 0; b < 4; ++b) hp.keyboard.push(kBackspace);
            else {
                hp.keyboard.type(std::string(1, letters[static_cast<std::size_t>(i) % letters.size()]));
                timed = true;
                mark = Clock::now();
            }
        });
    }
    steps.push_back([&] {
        lap();
        for (std::uint16_t k : {kEsc, kEsc, kEsc}) hp.keyboard.push(k);
    });
    int typed = 0;
    for (int i = 0; i < characters; ++i) typed += !(i % 4 == 0 && i > 0);
    engine.keyboard.wait_hook = [&] {
        if (!hp.keyboard.empty()) return;
        if (next < steps.size()) steps[next++]();
    };
    engine.run([&](Engine&) { return household.build(); });
    return typed == 0 ? 0 : total / typed;
}

// With --keep the files stay for the next run with --keep, which finds
// them by a note of how many records were made.
bool reuse_or_clear(const std::string& dir, std::size_t n, bool keep) {
    const fs::path note = fs::path(dir) / "made.txt";
    if (keep) {
        std::FILE* in = std::fopen(note.c_str(), "r");
        unsigned long long made = 0;
        const bool same = in != nullptr && std::fscanf(in, "%llu", &made) == 1 && made == n;
        if (in != nullptr) std::fclose(in);
        if (same) return true;
    }
    fs::remove_all(dir);
    fs::create_directories(dir);
    return false;
}

void note_made(const std::string& dir, std::size_t n, bool keep) {
    if (!keep) return;
    if (std::FILE* out = std::fopen((fs::path(dir) / "made.txt").c_str(), "w")) {
        std::fprintf(out, "%zu\n", n);
        std::fclose(out);
    }
}

long peak_kilobytes() {
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Runs `work` in a child process and waits for it; false when it failed.
bool in_child(const std::function<void()>& work) {
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid < 0) return false;
    if (pid == 0) {
        work();
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    return waitpid(pid, &status, 0) == pid && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// One size: its files made by a child, then measured here.
void measure_size(const std::string& base, std::size_t n, std::size_t keys, bool keep) {
    const std::string dir = base + "/" + std::to_string(n) + "/";
    if (!reuse_or_clear(dir, n, keep)) {
        if (!in_child([&] { seed(dir, n); })) {
            std::printf("%10zu the files could not be made\n", n);
            return;
        }
        note_made(dir, n, keep);
    }
    const Figures f = measure(dir, static_cast<int>(keys));
    if (f.exit_code != 0) std::printf("%10zu the run ended early (exit code %d)\n", n, f.exit_code);
    std::printf("%10zu %12.3f s %12.3f s %12.3f %12.3f %14.3f %12.0f %12.2f %12.1f\n", n, f.start_to_menu,
                f.open_list, f.down * 1000, f.page_down * 1000, f.last_page * 1000, f.down_bytes, f.down_frames,
                static_cast<double>(peak_kilobytes()) / 1024);
    if (!keep) fs::remove_all(dir);
}

}  // namespace

int main(int argc, char** argv) {
    std::vector<std::size_t> sizes{10000, 100000, 1000000};
    std::size_t keys = 50, lname = 100000;
    bool keep = false;
    std::string base = (fs::temp_directory_path() / "velmora-app-bench").string();
    bench::read_options(argc, argv,
                        "The whole program on the headless machine: start to the main menu, opening the item list\n"
                        "(its total reads the whole file), time per key and terminal bytes per Down scroll, peak memory;\n"
                        "then the special dates' last-name view: time per character typed into its Find locator.",
                        {{"--sizes", "N,N,...", "numbers of items (default 10000,100000,1000000)",
                          [&](const std::string& v) { return bench::parse_counts(v, sizes); }},
                         {"--keys", "N", "keys timed per figure (default 50)",
                          [&](const std::string& v) { return bench::parse_count(v, keys); }},
                         {"--lname", "N", "special dates in the last-name view's file (default 100000)",
                          [&](const std::string& v) { return bench::parse_count(v, lname); }},
                         {"--dir", "DIR", "where the files are made (default /tmp/velmora-app-bench)",
                          [&](const std::string& v) {
                              base = v;
                              return !v.empty();
                          }},
                         {"--keep", "", "keep the files, and use those a run with --keep left (not made again)",
                          [&](const std::string&) { return keep = true; }}});
    std::printf("%10s %14s %14s %12s %12s %14s %12s %12s %12s\n", "items", "start to menu", "open list", "Down (ms)",
                "PgDn (ms)", "Ctrl-PgDn (ms)", "bytes/Down", "frames/Down", "peak MB");
    // A fresh process for each size (the one running this loop has made
    // nothing yet), which exits when it has printed its row.
    for (std::size_t n : sizes)
        if (!in_child([&] { measure_size(base, n, keys, keep); }))
            std::printf("%10zu the measuring process failed\n", n);

    const std::string dir = base + "/lname/";
    if (!reuse_or_clear(dir, lname, keep)) {
        seed_special(dir, lname);
        note_made(dir, lname, keep);
    }
    const double per_character = measure_lname(dir, static_cast<int>(keys));
    std::printf("\n%10s %24s\n", "dates", "LNAME Find, ms/character");
    std::printf("%10zu %24.3f\n", lname, per_character * 1000);
    if (!keep) fs::remove_all(dir);
}
