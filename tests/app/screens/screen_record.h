#pragma once
// Every screen a walk through the program meets, recorded cell by cell
// (character and attribute), with the current area and the cursor, and
// compared with a recording kept under tests/app/screens/golden/.
//
// VELMORA_RECORD_SCREENS=1 in the environment writes the recordings anew.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/linux/cp437.h"
#include "tests/app/app_fixture.h"

namespace velmora::app::testing {

// One screen as text: a head line, 25 rows of characters between bars, and
// 25 rows of attributes as runs ("1B*80").
inline std::string recorded_screen(AppRun& r) {
    const auto& text = r.engine->screen.text;
    std::ostringstream out;
    const auto& a = text.area();
    const auto shape = text.cursor_shape();
    out << "area " << a.row << "," << a.column << " " << a.height << "x" << a.width << "  cursor "
        << text.cursor_row() << "," << text.cursor_column() << " lines " << int(shape.start) << "-"
        << int(shape.end) << "\n";
    for (int row = 1; row <= 25; ++row) {
        out << "|";
        for (int c = 1; c <= 80; ++c) {
            // 0x00 and 0xFF show as blanks: kept apart from the blank here.
            const std::uint8_t ch = text.cell(row, c).ch;
            out << (ch == 0x00 ? std::string_view("\u2400") : ch == 0xFF ? std::string_view("\u237D")
                                                                         : platform::cp437_to_utf8(ch));
        }
        out << "|\n";
    }
    for (int row = 1; row <= 25; ++row) {
        char label[8];
        std::snprintf(label, sizeof label, "%02d", row);
        out << label;
        int c = 1;
        while (c <= 80) {
            const std::uint8_t attr = text.cell(row, c).attr;
            int run = 1;
            while (c + run <= 80 && text.cell(row, c + run).attr == attr) ++run;
            char piece[16];
            std::snprintf(piece, sizeof piece, " %02X*%d", attr, run);
            out << piece;
            c += run;
        }
        out << "\n";
    }
    return out.str();
}

// A walk: each step records the screen under its label when the program
// waits for a key with none left, then types the step's keys.
class ScreenWalk {
public:
    explicit ScreenWalk(AppRun& r) : r_(r) {}

    void step(std::string label, std::function<void()> keys) {
        r_.then([this, label = std::move(label), keys = std::move(keys)] {
            const std::string screen = recorded_screen(r_);
            text_ += "=== " + label + "\n";
            text_ += screen == last_ ? std::string("(as before)\n") : screen;
            last_ = screen;
            keys();
        });
    }
    const std::string& text() const { return text_; }

private:
    AppRun& r_;
    std::string text_;
    std::string last_;
};

// Compares a walk's recording with its golden file (or writes it).
inline void expect_recorded(const std::string& name, const std::string& text) {
    const std::string path = std::string(VELMORA_SCREEN_GOLDEN_DIR) + name + ".screens";
    if (const char* record = std::getenv("VELMORA_RECORD_SCREENS"); record != nullptr && *record != '\0') {
        std::ofstream(path, std::ios::binary) << text;
        return;
    }
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "no recording " << path;
    std::stringstream golden;
    golden << in.rdbuf();
    if (golden.str() == text) return;
    std::ofstream(name + ".screens.actual", std::ios::binary) << text;
    // The first line that differs, under the label of its screen.
    std::istringstream want(golden.str()), got(text);
    std::string w, g, label;
    for (int line = 1;; ++line) {
        const bool more_w = static_cast<bool>(std::getline(want, w));
        const bool more_g = static_cast<bool>(std::getline(got, g));
        if (!more_w && !more_g) break;
        if (more_g && g.rfind("=== ", 0) == 0) label = g;
        if (!more_w || !more_g || w != g) {
            ADD_FAILURE() << name << ": line " << line << " of " << path << ", in screen '" << label << "'\n  want: " << w
                          << "\n  got:  " << g << "\n(the whole recording is in " << name << ".screens.actual)";
            return;
        }
    }
}

}  // namespace velmora::app::testing
