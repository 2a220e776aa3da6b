#pragma once
// A whole run of the household program on the headless machine, in a fresh
// directory, driven by a script of PC key words.
#include <deque>
#include <functional>
#include <memory>
#include <stdexcept>
#include <string>

#include "app/household.h"
#include "engine/engine.h"
#include "tests/engine/files/file_fixture.h"

namespace velmora::app::testing {

// PC key words (scan code, character) and the shift state they come with.
namespace kw {
inline constexpr std::uint16_t kEsc = 0x011B;
inline constexpr std::uint16_t kEnter = 0x1C0D;
inline constexpr std::uint16_t kCtrlEnter = 0x1C0A;
inline constexpr std::uint16_t kBackspace = 0x0E08;
inline constexpr std::uint16_t kTab = 0x0F09;
inline constexpr std::uint16_t kUp = 0x4800;
inline constexpr std::uint16_t kDown = 0x5000;
inline constexpr std::uint16_t kLeft = 0x4B00;
inline constexpr std::uint16_t kRight = 0x4D00;
inline constexpr std::uint16_t kHome = 0x4700;
inline constexpr std::uint16_t kEnd = 0x4F00;
inline constexpr std::uint16_t kPgUp = 0x4900;
inline constexpr std::uint16_t kPgDn = 0x5100;
inline constexpr std::uint16_t kIns = 0x5200;
inline constexpr std::uint16_t kDel = 0x5300;
inline constexpr std::uint16_t kCtrlPgUp = 0x8400;
inline constexpr std::uint16_t kCtrlPgDn = 0x7600;
inline constexpr std::uint16_t kF1 = 0x3B00;
inline constexpr std::uint16_t kF5 = 0x3F00;
inline constexpr std::uint16_t kCtrlShift = 0x0004;
}  // namespace kw

// Tells a test of each file the program opens or creates, as it happens.
class ObservedFileSystem final : public platform::FileSystem {
public:
    explicit ObservedFileSystem(platform::FileSystem& inner) : inner_(inner) {}
    std::function<void(const std::string& path, bool created)> on_open;

    int open(const std::string& p, platform::OpenMode m, platform::Handle& h) override {
        if (on_open) on_open(p, false);
        return inner_.open(p, m, h);
    }
    int create(const std::string& p, platform::Handle& h) override {
        if (on_open) on_open(p, true);
        return inner_.create(p, h);
    }
    int read(platform::Handle h, void* b, std::size_t n, std::size_t& got) override { return inner_.read(h, b, n, got); }
    int write(platform::Handle h, const void* b, std::size_t n, std::size_t& w) override {
        return inner_.write(h, b, n, w);
    }
    int seek(platform::Handle h, std::int64_t o, platform::SeekFrom f, std::uint64_t& p) override {
        return inner_.seek(h, o, f, p);
    }
    int read_at(platform::Handle h, std::uint64_t at, void* b, std::size_t n, std::size_t& got) override {
        return inner_.read_at(h, at, b, n, got);
    }
    int write_at(platform::Handle h, std::uint64_t at, const void* b, std::size_t n, std::size_t& w) override {
        return inner_.write_at(h, at, b, n, w);
    }
    int rename(const std::string& from, const std::string& to) override { return inner_.rename(from, to); }
    void map_reads(platform::Handle h, std::uint64_t resident_limit) override { inner_.map_reads(h, resident_limit); }
    void read_through_writes(platform::Handle h, bool on) override { inner_.read_through_writes(h, on); }
    void read_soon(platform::Handle h, const std::uint64_t* offsets, std::size_t count, std::size_t size) override {
        inner_.read_soon(h, offsets, count, size);
    }
    const std::uint8_t* fetch_address(platform::Handle h, std::uint64_t offset, std::uint64_t& bytes) override {
        return inner_.fetch_address(h, offset, bytes);
    }
    int close(platform::Handle h) override { return inner_.close(h); }
    int flush(platform::Handle h) override { return inner_.flush(h); }
    int size(platform::Handle h, std::uint64_t& bytes) override { return inner_.size(h, bytes); }
    int set_size(platform::Handle h, std::uint64_t bytes) override { return inner_.set_size(h, bytes); }
    int remove(const std::string& p) override { return inner_.remove(p); }
    bool exists(const std::string& p) override { return inner_.exists(p); }
    std::string current_directory() override { return inner_.current_directory(); }
    std::string canonical(const std::string& p) override { return inner_.canonical(p); }
    int last_error() const override { return inner_.last_error(); }
    std::string last_error_text() const override { return inner_.last_error_text(); }
    int extended_error() const override { return inner_.extended_error(); }

private:
    platform::FileSystem& inner_;
};

class AppRun {
public:
    AppRun() = default;

    files::testing::TempDir dir;
    platform::HeadlessPlatform hp{dir.path};
    files::testing::FaultyFileSystem fs{hp.files};
    ObservedFileSystem observed{fs};
    platform::Platform machine{hp.display, hp.keyboard, hp.clock, observed, hp.printer, hp.console, hp.signals,
                               hp.environment};
    std::unique_ptr<Engine> engine;
    std::unique_ptr<Household> household;

    void key(std::uint16_t word, std::uint16_t shift = 0) { hp.keyboard.push(word, shift); }
    void ctrl_esc() { key(kw::kEsc, kw::kCtrlShift); }
    void type(const std::string& text) { hp.keyboard.type(text); }

    // Called each time the engine waits and finds no key; when the script
    // has run dry the run ends as an engine fault (exit code 255).
    std::function<void(Engine&)> when_waiting;
    // Steps run one at a time, each when the engine waits for a key and none
    // is left: a step looks at the screen and types the next keys.
    std::deque<std::function<void()>> steps;
    void then(std::function<void()> step) { steps.push_back(std::move(step)); }

    // The household's program, or the build the parts give.
    int run(ProgramParts parts = {}) {
        engine = std::make_unique<Engine>(machine);
        household = std::make_unique<Household>(*engine, std::move(parts));
        int dry = 0;
        engine->keyboard.wait_hook = [this, &dry] {
            if (when_waiting) when_waiting(*engine);
            if (hp.keyboard.empty() && !steps.empty()) {
                auto step = std::move(steps.front());
                steps.pop_front();
                step();
                dry = 0;
            }
            if (hp.keyboard.empty() && ++dry > 50) throw std::runtime_error("the key script ran out");
        };
        return engine->run([this](Engine&) { return household->build(); });
    }

    // What the engine's text screen holds now (during a run) and what the
    // display was last shown.
    std::string text_row(int row) const {
        std::string s;
        for (int c = 1; c <= 80; ++c) s += static_cast<char>(engine->screen.text.cell(row, c).ch);
        return s;
    }
    std::string shown_row(int row) const { return hp.display.row_text(row); }
    std::string path(const std::string& name) const { return dir.path + name; }
};

// An item of the inventory as the seeding run writes it.
struct Item {
    int date = 0;  // a standard date
    std::string description;
    std::string serial;
    double cost = 0;
    std::string maker = "";
};

// Runs `fill` on a headless engine in the directory with the household's
// files declared, before the program runs there.
inline void with_household_files(const std::string& directory,
                                 const std::function<void(Engine&, const Dictionary&)>& fill) {
    platform::HeadlessPlatform hp(directory);
    Engine engine(hp.platform());
    Dictionary d;
    engine.run([&](Engine& e) {
        frame::Program p;
        auto& t = p.new_table("GLOBAL", true);
        frame::TableBuilder b(t);
        b.add({0, 0, 0, 0, 0});
        d = declare_dictionary(b);
        auto& m = p.new_module("MAIN", t);
        m.start_entry = [&] { fill(e, d); };
        return p;
    });
}

// Writes the items into INVENTOR (created) in the directory through the
// engine's ADD, before the program runs there.
inline void seed_inventory(const std::string& directory, const std::vector<Item>& items) {
    with_household_files(directory, [&](Engine& e, const Dictionary& d) {
        const auto& inv = d.file("INVENTOR");
        e.files.CREATE(inv.file);
        e.files.set_flush_after_change(inv.file, false);
        for (const auto& item : items) {
            e.values.CLEAR_VALUE(inv.record);
            e.rt.push_long(item.date);
            e.values.POP_LONG(inv.field("INV:DATE_PURCH"));
            e.rt.push_string(item.description);
            e.values.POP_STRING(inv.field("INV:ITEM_DESC"));
            e.rt.push_string(item.serial);
            e.values.POP_STRING(inv.field("INV:SERIAL_NO"));
            e.rt.push_string(item.maker);
            e.values.POP_STRING(inv.field("INV:MANU_NAME"));
            e.rt.push_real(item.cost);
            e.values.POP_REAL(inv.field("INV:COST"));
            e.files.ADD(inv.file);
        }
    });
}

}  // namespace velmora::app::testing
