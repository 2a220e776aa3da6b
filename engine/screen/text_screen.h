#pragma once
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "engine/frame/runtime.h"
#include "platform/cell.h"
#include "platform/display.h"

namespace velmora::screen {

inline constexpr int kRows = platform::kRows;
inline constexpr int kColumns = platform::kColumns;

// Mode bits of write_text.
namespace mode {
inline constexpr std::uint16_t kAttribute = 0x001;   // take the given attribute
inline constexpr std::uint16_t kReverse = 0x002;     // swap foreground and background bits
inline constexpr std::uint16_t kIntense = 0x004;     // set intensity
inline constexpr std::uint16_t kBlink = 0x008;       // set blink
inline constexpr std::uint16_t kZeroSkips = 0x010;   // a zero character leaves the cell untouched
inline constexpr std::uint16_t kCells = 0x080;       // the source holds character, attribute pairs
inline constexpr std::uint16_t kZeroSpace = 0x100;   // a zero character is written as a space
inline constexpr std::uint16_t kZeroRepeat = 0x200;  // a zero character repeats the one before
inline constexpr std::uint16_t kKeepBack = 0x400;    // keep the screen's background bits
}  // namespace mode

// The rectangle the drawing operations leave behind.
struct Area {
    int row = 1;
    int column = 1;
    int height = 1;
    int width = 0;
};

// A cursor shape as first and last scan line (0x2F as first line: hidden).
struct ScanLines {
    std::uint8_t start = 6;
    std::uint8_t end = 7;
    bool hidden() const { return (start & 0x20) != 0; }
    friend bool operator==(const ScanLines&, const ScanLines&) = default;
};

// A window background kept in the movable store: its block and size.
struct WindowHandle {
    std::uint32_t block = 0;
    std::uint32_t size = 0;
    explicit operator bool() const { return block != 0; }
};

// The monochrome form of a text attribute.
std::uint8_t monochrome_attribute(std::uint8_t attribute);
// Foreground bits 0-2 and background bits 4-6 swapped; intensity and blink kept.
std::uint8_t reverse_attribute(std::uint8_t attribute);
// An attribute changed by the intensity, blink and reverse bits of write_text's
// mode (mode::kIntense, kBlink, kReverse), applied in that order.
std::uint8_t with_colour_bits(std::uint8_t attribute, std::uint16_t bits);

// The engine's 25 x 80 text memory, shown through the platform display on
// flush. Positions are 1-based and clamped.
//
// The key wait flushes before it waits. Work that runs long without a key
// wait reaches progress points (the break poll, a key build, a printed band);
// there the screen is flushed once it has held changes for kShowAfterMs, so
// the terminal follows long work while a burst of writes is shown only once.
class TextScreen {
public:
    static constexpr std::int64_t kShowAfterMs = 50;

    explicit TextScreen(frame::Runtime& rt);

    // Start-up: the display's colour depth decides the monochrome mapping.
    void start();
    // The run-time options this screen obeys (sound, the blanker's limit).
    void apply_options();

    bool monochrome() const { return monochrome_; }
    void set_monochrome(bool on) { monochrome_ = on; }
    // An attribute as the display needs it.
    std::uint8_t shown(std::uint8_t attribute) const { return monochrome_ ? monochrome_attribute(attribute) : attribute; }

    // --- cells
    void write_text(int row, int column, int count, const std::uint8_t* source, std::uint8_t attribute,
                    std::uint16_t mode);
    void write_text(int row, int column, std::string_view text, std::uint8_t attribute,
                    std::uint16_t mode = mode::kAttribute);
    void read_characters(int row, int column, int count, std::uint8_t* buffer) const;
    void read_cells(int row, int column, int count, std::uint8_t* buffer) const;
    int is_blank(int row, int column, int count) const;
    const platform::Cell& cell(int row, int column) const;
    const platform::CellGrid& cells() const { return cells_; }
    // Fills a rectangle with blanks. The attribute is the override colour
    // while it is active, else the one given, else the screen's own.
    void blank_area(int row, int column, int height, int width, std::optional<std::uint8_t> attribute = std::nullopt);
    // Scrolls a rectangle up by lines, blanking what comes in at the bottom
    // (attributes as blank_area; without one the lines keep the attributes they bring).
    void scroll_up(int row, int column, int height, int width, int lines,
                   std::optional<std::uint8_t> attribute = std::nullopt);

    // A double-line frame round a rectangle, filled with blanks, with the
    // title centred in its top line.
    void draw_box(int row, int column, int height, int width, std::uint8_t attribute, std::string_view title);

    // --- saved regions (9 bytes of header, then the cells row after row)
    static constexpr std::size_t kRegionHeader = 9;
    std::vector<std::uint8_t> save_region(int row, int column, int height, int width) const;
    void restore_region(std::span<const std::uint8_t> block);
    WindowHandle save_window(int row, int column, int height, int width);
    void restore_window(WindowHandle handle);
    // Restores a saved window and keeps its block.
    void restore_kept(WindowHandle handle);

    // --- current area
    void set_area(int row, int column, int height, int width);
    const Area& area() const { return area_; }
    int area_row() const { return area_.row; }
    int area_column() const { return area_.column; }
    int area_height() const { return area_.height; }
    int area_width() const { return area_.width; }

    // --- override colour and border
    void set_override(std::uint8_t attribute) {
        override_attr_ = attribute;
        override_active_ = true;
    }
    void clear_override() { override_active_ = false; }
    bool override_active() const { return override_active_; }
    std::uint8_t override_attribute() const { return override_attr_; }
    bool program_border = false;
    // -1 when refused (monochrome display or a colour above 254).
    int set_border(int colour);
    std::uint8_t border() const { return border_; }

    // --- cursor (0-based position inside)
    void place_cursor(int row, int column);
    void cursor_normal() { set_cursor_shape({6, 7}); }
    void cursor_block() { set_cursor_shape({1, 7}); }
    void cursor_half() { set_cursor_shape({4, 7}); }
    void cursor_hidden() { set_cursor_shape({0x2F, 0x0F}); }
    void set_cursor_shape(ScanLines shape) {
        touch();
        cursor_shape_ = shape;
    }
    ScanLines cursor_shape() const { return cursor_shape_; }
    int cursor_row() const { return cursor_row_; }      // 0-based
    int cursor_column() const { return cursor_column_; }  // 0-based

    // --- the blanker. The key reader calls reset_idle when it starts to
    // wait, idle_poll while it waits, and wake with each key: true means the
    // screen was dark and the key is to be dropped.
    void reset_idle();
    void idle_poll();
    bool wake();
    void blank_screen();
    void unblank_screen();
    bool blanked() const { return blanked_; }
    // Idle ticks before the screen goes dark; 0: never.
    std::uint32_t idle_limit() const { return idle_limit_; }
    void set_idle_limit(std::uint32_t ticks) { idle_limit_ = ticks; }

    // --- sound
    // Frequency in hertz, duration in hundredths of a second.
    void tone(int frequency, int duration);
    void error_beep();
    bool sound_on = true;

    // Shows the cells on the display (at each key wait, and from progress).
    void flush();
    // A progress point: flushes when changes have waited kShowAfterMs or more.
    void progress();

    // --- program operations, with their arguments already read (nullopt: omitted)
    void set_colours(std::optional<std::int32_t> foreground, std::optional<std::int32_t> background,
                     std::optional<std::int32_t> border);
    void sound_tone(std::optional<std::int32_t> frequency, std::optional<std::int32_t> duration);
    int back_colour_at(std::optional<std::int32_t> row, std::optional<std::int32_t> column);
    void place_cursor_operation(std::optional<std::int32_t> row, std::optional<std::int32_t> column);

    // The same operations as the program calls them, with symbol ids (-1:
    // omitted); BACK_COLOUR_AT pushes its result on the long stack.
    void SET_COLOURS(frame::SymbolId foreground, frame::SymbolId background, frame::SymbolId border);
    void SOUND_TONE(frame::SymbolId frequency, frame::SymbolId duration);
    void BACK_COLOUR_AT(frame::SymbolId row, frame::SymbolId column);
    void PLACE_CURSOR(frame::SymbolId row, frame::SymbolId column);
    // A position or size read from a symbol id, the current area's when omitted.
    int row_of(frame::SymbolId id);
    int column_of(frame::SymbolId id);
    int height_of(frame::SymbolId id);
    int width_of(frame::SymbolId id);

private:
    std::optional<std::int32_t> argument(frame::SymbolId id);
    platform::Cell& at(int row, int column) { return cells_[(row - 1) * kColumns + (column - 1)]; }
    // Every change of cells or cursor passes here; the first after a flush
    // notes the time.
    void touch() {
        if (changed_) return;
        changed_ = true;
        changed_at_ = rt_.platform.clock.milliseconds();
    }

    frame::Runtime& rt_;
    platform::CellGrid cells_{};
    bool monochrome_ = false;
    Area area_{1, 1, 1, 0};
    std::uint8_t override_attr_ = 0x07;
    bool override_active_ = false;
    std::uint8_t border_ = 0;
    int cursor_row_ = 0;
    int cursor_column_ = 0;
    ScanLines cursor_shape_{6, 7};
    bool changed_ = false;
    std::int64_t changed_at_ = 0;

    bool blanked_ = false;
    std::uint32_t idle_limit_ = 10920;
    std::uint32_t idle_since_ = 0;
    ScanLines saved_shape_{};
    std::uint8_t saved_border_ = 0;
};

// The dialogs and the report draw in their own colours: while one of these
// lives the override colour is put aside.
class OverrideSuspended {
public:
    explicit OverrideSuspended(TextScreen& screen)
        : screen_(screen), active_(screen.override_active()), attribute_(screen.override_attribute()) {
        screen_.clear_override();
    }
    ~OverrideSuspended() {
        if (active_) screen_.set_override(attribute_);
    }
    OverrideSuspended(const OverrideSuspended&) = delete;
    OverrideSuspended& operator=(const OverrideSuspended&) = delete;

private:
    TextScreen& screen_;
    bool active_;
    std::uint8_t attribute_;
};

}  // namespace velmora::screen
