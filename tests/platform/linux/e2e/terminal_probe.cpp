// A test build of the main procedure for the end-to-end terminal test: it
// writes a known screen (the sixteen colours, box lines, shades, the full
// block), then echoes every key code it reads to the screen and to keys.log.
// With VELMORA_PROBE=fatal it ends in a fatal error instead, with
// VELMORA_PROBE=crash it aborts at the first key, and with
// VELMORA_PROBE=scroll it shows a framed list that every key scrolls up by
// one record, writing the list's rows as they should look to list.txt.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

#include "app/templates/program_builder.h"
#include "engine/engine.h"
#include "platform/linux/linux_machine.h"

namespace {

using namespace velmora;

void draw(Engine& e) {
    auto& t = e.screen.text;
    t.blank_area(1, 1, 25, 80, 0x07);
    for (int c = 0; c < 16; ++c) {
        const char label[] = {static_cast<char>(c < 10 ? '0' + c : 'A' + c - 10), 0};
        t.write_text(1, 1 + c, label, static_cast<std::uint8_t>(c));                 // foregrounds on black
        t.write_text(2, 1 + c, " ", static_cast<std::uint8_t>((c & 7) << 4 | 0x0F));  // backgrounds
    }
    const std::uint8_t box[] = {0xC9, 0xCD, 0xBB, 0xBA, 0xC8, 0xBC, 0xDB, 0xB0, 0xB1, 0xB2, 0xC4, 0xB3};
    t.write_text(3, 1, static_cast<int>(sizeof box), box, 0x1F, 0x001);
    t.write_text(4, 1, "VELMORA PROBE", 0x0E);
    t.place_cursor(5, 1);
    t.cursor_normal();
}

// Record n of the scrolled list: 77 characters that differ from the next
// record's in nearly every column.
std::string record(int n) {
    std::string text;
    for (int c = 0; c < 77; ++c) text += static_cast<char>('A' + (n * 7 + c * 13 + n * c) % 26);
    return text;
}

void scroll_probe(Engine& e) {
    auto& t = e.screen.text;
    t.blank_area(1, 1, 25, 80, 0x1B);
    for (int r = 6; r <= 21; ++r) {
        t.write_text(r, 1, "|", 0x1B);
        t.write_text(r, 80, "|", 0x1B);
        t.write_text(r, 3, record(r - 5), 0x1B);
    }
    std::ofstream log("keys.log");
    log << "READY" << std::endl;
    for (int first = 2;; ++first) {
        if (e.keyboard.engine_key() == 0x251) break;
        t.scroll_up(6, 3, 16, 77, 1);
        t.write_text(21, 3, record(first + 15), 0x1B);
        std::ofstream list("list.txt");
        for (int n = first; n < first + 16; ++n) list << "| " << record(n) << "|\n";
        list.close();
        log << "SCROLL " << first << std::endl;
    }
    e.rt.do_return(false, -1);
}

void probe(Engine& e) {
    if (const char* mode = std::getenv("VELMORA_PROBE"); mode != nullptr && std::string(mode) == "scroll")
        return scroll_probe(e);
    draw(e);
    if (const char* mode = std::getenv("VELMORA_PROBE"); mode != nullptr && std::string(mode) == "fatal")
        e.rt.fatal(2, "ERROR IN PROBE");
    std::ofstream log("keys.log");
    log << "READY" << std::endl;
    if (const char* mode = std::getenv("VELMORA_PROBE"); mode != nullptr && std::string(mode) == "crash") {
        e.keyboard.engine_key();
        std::abort();  // a crash: the signal handler must still put the terminal back
    }
    for (;;) {
        const auto code = e.keyboard.engine_key();
        char text[16];
        std::snprintf(text, sizeof text, "KEY %04X", static_cast<unsigned>(e.keyboard.last_key()));
        e.screen.text.write_text(25, 1, text, 0x07);
        log << text + 4 << std::endl;
        if (code == 0x251) break;  // Ctrl-Q ends the probe
    }
    e.rt.do_return(false, -1);
}

}  // namespace

int main(int argc, char** argv) {
    using namespace velmora::platform;
    std::vector<std::string> args(argv + 1, argv + argc);
    LinuxMachine machine(args);
    velmora::Engine engine(machine.platform());
    const int code = engine.run([&](velmora::Engine& e) {
        app::ProgramBuilder b;
        const auto main_procedure = b.add_main_procedure("KORB", [&e] { probe(e); });
        b.set_start_entry([&e, main_procedure] { e.rt.call_procedure(frame::FrameKind::Procedure, main_procedure, {}); });
        return b.finish();
    });
    std::ofstream("exit.txt") << code << std::endl;  // the engine's exit code, for the test
    return code;
}
