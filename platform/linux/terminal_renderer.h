#pragma once
#include <string>

#include "platform/cell.h"
#include "platform/display.h"
#include "platform/linux/terminal_colours.h"

namespace velmora::platform {

// How the terminal sets the cursor's shape.
enum class CursorControl : std::uint8_t { None, Decscusr, LinuxConsole };

// The shape a terminal can show for the engine's scan lines.
enum class CursorStyle : std::uint8_t { Hidden, Underline, Half, Block };
CursorStyle cursor_style(CursorShape shape);

// Turns the engine's cells into terminal output: only the runs of cells that
// changed since the last frame, each frame one string.
class ScreenRenderer {
public:
    struct Settings {
        ColourSettings colours;
        CursorControl cursor = CursorControl::Decscusr;
        bool synchronized = true;  // wrap each frame in synchronized-output marks
    };
    explicit ScreenRenderer(Settings settings) : settings_(settings) {}

    // The bytes that bring the terminal from the last frame to these cells;
    // empty when nothing changed.
    std::string frame(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape);
    // The terminal's contents are unknown: the next frame clears and redraws all.
    void invalidate() { valid_ = false; }
    const Settings& settings() const { return settings_; }

private:
    void move_to(std::string& out, int row, int column);
    void write_cell(std::string& out, const Cell& cell, int row, int column);

    Settings settings_;
    CellGrid front_{};
    bool valid_ = false;
    int attr_ = -1;      // the SGR state the terminal is in (-1: unknown)
    int row_ = -1;       // where the terminal's cursor is (-1: unknown)
    int column_ = -1;
    bool cursor_visible_ = true;
    CursorStyle style_ = CursorStyle::Hidden;
    bool style_known_ = false;
};

}  // namespace velmora::platform
