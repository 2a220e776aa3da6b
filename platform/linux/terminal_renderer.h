#pragma once
#include <array>
#include <optional>
#include <string>
#include <string_view>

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
// changed since the last frame, each frame one string. When whole rows moved
// up or down (a list scrolled by a record), the terminal scrolls them inside
// a scroll region first, where that writes fewer bytes than rewriting.
class ScreenRenderer {
public:
    struct Settings {
        ColourSettings colours;
        CursorControl cursor = CursorControl::Decscusr;
        bool synchronized = true;  // wrap each frame in synchronized-output marks
        bool scroll = true;        // move rows with the scroll region where that is shorter
    };
    explicit ScreenRenderer(Settings settings) : settings_(settings) {}

    // Which rows of the 80 x 25 screen the terminal shows, and where: rows
    // [first, first + rows) at terminal row `top`, column `left` (0-based),
    // `surround` when the terminal has columns beside them.
    struct View {
        int first = 0;
        int rows = kRows;
        int top = 0;
        int left = 0;
        bool surround = false;
        bool operator==(const View&) const = default;
    };
    // A new view repaints all.
    void set_view(const View& view);
    const View& view() const { return view_; }

    // The bytes that bring the terminal from the last frame to these cells;
    // empty when nothing changed.
    std::string frame(const CellGrid& cells, int cursor_row, int cursor_column, CursorShape shape);
    // The terminal's contents are unknown (a resize, a stop and continue):
    // the next frame clears and redraws all and sets the cursor afresh.
    void invalidate() {
        valid_ = false;
        cursor_visible_.reset();
        style_known_ = false;
    }
    // The bytes that darken the whole screen and hide the cursor, and a
    // notice alone on a cleared screen; the next frame redraws all.
    std::string blank();
    std::string notice(std::string_view text);
    const Settings& settings() const { return settings_; }

    // Rows [top, bottom] (0-based) move by `shift` rows: up when positive.
    struct Scroll {
        int top = 0;
        int bottom = 0;
        int shift = 0;
    };
    // The scroll that lines the most rows of the last frame up with the new
    // cells, if any.
    std::optional<Scroll> find_scroll(const CellGrid& cells) const;

private:
    void cursor_home();
    void move_to(std::string& out, int row, int column);
    void write_cell(std::string& out, const Cell& cell, int row, int column);
    void write_changes(std::string& out, const CellGrid& cells);
    void scroll(std::string& out, const Scroll& s);

    bool shown(int row) const { return row >= view_.first && row < view_.first + view_.rows; }

    Settings settings_;
    View view_{};
    CellGrid front_{};
    std::array<bool, kRows> row_unknown_{};  // rows a scroll left blank: written whole
    bool valid_ = false;
    int attr_ = -1;      // the SGR state the terminal is in (-1: unknown)
    int row_ = -1;       // where the terminal's cursor is (-1: unknown)
    int column_ = -1;
    std::optional<bool> cursor_visible_;  // unknown until a frame sets it
    CursorStyle style_ = CursorStyle::Hidden;
    bool style_known_ = false;
};

}  // namespace velmora::platform
