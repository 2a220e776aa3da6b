/*
 * Keeps the text screen as a grid of cells in memory and sends it to the platform display in one
 * piece. Drawing changes the grid and calls touch, which notes when the first unshown change was
 * made; flush presents grid and cursor together, and progress calls it once changes are old
 * enough. While the blanker holds the screen dark, drawing still reaches the grid but flush
 * returns early, so the picture appears on waking. Attributes are mapped for a monochrome display
 * as they are stored, so the monochrome flag has to be set before drawing.
 */
#include "engine/screen/text_screen.h"

#include <algorithm>
#include <cstring>

namespace velmora::screen {

namespace {

int clamp_row(int row) { return std::clamp(row, 1, kRows); }
int clamp_column(int column) { return std::clamp(column, 1, kColumns); }

}  // namespace

std::uint8_t with_colour_bits(std::uint8_t a, std::uint16_t bits) {
    if (bits & mode::kIntense) a |= 0x08;
    if (bits & mode::kBlink) a |= 0x80;
    // The swap leaves bits 0x88 alone, so intensity and blink set above survive it: 0x07 with the
    // three bits gives 0x0F, 0x8F, then 0xF8.
    if (bits & mode::kReverse) a = reverse_attribute(a);
    return a;
}

std::uint8_t reverse_attribute(std::uint8_t a) {
    return static_cast<std::uint8_t>((a & 0x88) | ((a & 0x07) << 4) | ((a & 0x70) >> 4));
}

// Reduces the colours to 0x01, 0x07, 0x70 or 0x00 and puts intensity and blink back: 0x1E gives
// 0x0F, 0x30 gives 0x70, 0x11 gives 0x00. Mapping a result again does not change it, which
// write_text needs when it stores a cell's own attribute a second time.
std::uint8_t monochrome_attribute(std::uint8_t a) {
    std::uint8_t c = a & 0x77;
    if (c != 0x01) {
        const int fore = a & 0x07;
        const int back = (a >> 4) & 0x07;
        if (a & 0x08) c = back == 7 ? 0x70 : 0x07;
        else if (fore == back) c = 0x00;
        else if (back != 7 && fore != 0) c = 0x07;
        else c = 0x70;
    }
    return static_cast<std::uint8_t>(c | (a & 0x88));
}

TextScreen::TextScreen(frame::Runtime& rt) : rt_(rt) {}

void TextScreen::start() {
    monochrome_ = rt_.platform.display.colour_depth() == platform::ColourDepth::Monochrome;
}

void TextScreen::apply_options() {
    sound_on = rt_.options.beep;
    idle_limit_ = rt_.options.blank_delay_ticks;
}

void TextScreen::draw_box(int row, int column, int height, int width, std::uint8_t attribute,
                          std::string_view title) {
    // Below 2 there is no room for the corners, and width - 2 would turn into a huge string
    // length.
    if (height < 2 || width < 2) return;
    blank_area(row, column, height, width, attribute);
    // write_text does not look at the override colour, so it is chosen here; blank_area makes the
    // same choice itself.
    const std::uint8_t a = override_active_ ? override_attr_ : attribute;
    const std::string top(static_cast<std::size_t>(width - 2), '\xCD');
    write_text(row, column, "\xC9" + top + "\xBB", a);
    write_text(row + height - 1, column, "\xC8" + top + "\xBC", a);
    for (int r = row + 1; r < row + height - 1; ++r) {
        write_text(r, column, "\xBA", a);
        write_text(r, column + width - 1, "\xBA", a);
    }
    if (!title.empty()) {
        std::string t(1, ' ');
        // Cut to width - 4 so that the title and its two spaces fit between the corners: in a box
        // 10 wide, 6 characters stay and the text starts at column + 1.
        t.append(title.substr(0, static_cast<std::size_t>(std::max(0, width - 4))));
        t.push_back(' ');
        write_text(row, column + (width - static_cast<int>(t.size())) / 2, t, a);
    }
}

const platform::Cell& TextScreen::cell(int row, int column) const {
    return cells_[(clamp_row(row) - 1) * kColumns + (clamp_column(column) - 1)];
}

void TextScreen::write_text(int row, int column, int count, const std::uint8_t* source, std::uint8_t attribute,
                            std::uint16_t m) {
    if (source == nullptr) return;
    const bool cells = (m & mode::kCells) != 0;
    // A count of 0 asks for the length of a zero-terminated text. Pairs may hold zero bytes, so
    // for them 0 writes nothing.
    if (count == 0 && !cells) count = static_cast<int>(std::strlen(reinterpret_cast<const char*>(source)));
    if (count <= 0) return;
    touch();
    int index = (clamp_row(row) - 1) * kColumns + (clamp_column(column) - 1);
    // Text runs on into the next row and stops at the last cell: 10 characters at row 25, column
    // 78 write 3.
    const int end = std::min(index + count, kRows * kColumns);
    std::uint8_t previous = 0;
    bool have_previous = false;
    for (int i = 0; index < end; ++i, ++index) {
        platform::Cell& cell = cells_[index];
        std::uint8_t ch = cells ? source[2 * i] : source[i];
        if (ch == 0) {
            // When several zero modes are set, skipping wins over space, and space over repeat.
            // Without a usable one the cell keeps its character but still gets the attribute.
            if (m & mode::kZeroSkips) continue;
            if (m & mode::kZeroSpace) ch = ' ';
            else if ((m & mode::kZeroRepeat) && have_previous) ch = previous;
            else ch = cell.ch;
        }
        std::uint8_t a = cell.attr;
        if (cells) a = source[2 * i + 1];
        else if (m & mode::kAttribute) a = attribute;
        else if (m & mode::kKeepBack) a = static_cast<std::uint8_t>((cell.attr & 0x70) | (attribute & 0x8F));
        a = with_colour_bits(a, m);
        cell.ch = ch;
        cell.attr = shown(a);
        previous = ch;
        have_previous = true;
    }
}

void TextScreen::write_text(int row, int column, std::string_view text, std::uint8_t attribute, std::uint16_t m) {
    // A size of 0 would make the other overload search for a terminator, which a string_view need
    // not have.
    if (text.empty()) return;
    // kCells is removed because the size counts characters; as pairs, twice as many bytes would be
    // read.
    write_text(row, column, static_cast<int>(text.size()), reinterpret_cast<const std::uint8_t*>(text.data()),
               attribute, static_cast<std::uint16_t>(m & ~mode::kCells));
}

void TextScreen::read_characters(int row, int column, int count, std::uint8_t* buffer) const {
    int index = (clamp_row(row) - 1) * kColumns + (clamp_column(column) - 1);
    for (int i = 0; i < count && index < kRows * kColumns; ++i, ++index) buffer[i] = cells_[index].ch;
}

// The buffer needs 2 * count bytes, in the pair order that write_text takes with kCells. Past the
// last cell the rest of the buffer stays as it was.
void TextScreen::read_cells(int row, int column, int count, std::uint8_t* buffer) const {
    int index = (clamp_row(row) - 1) * kColumns + (clamp_column(column) - 1);
    for (int i = 0; i < count && index < kRows * kColumns; ++i, ++index) {
        buffer[2 * i] = cells_[index].ch;
        buffer[2 * i + 1] = cells_[index].attr;
    }
}

int TextScreen::is_blank(int row, int column, int count) const {
    int index = (clamp_row(row) - 1) * kColumns + (clamp_column(column) - 1);
    for (int i = 0; i < count && index < kRows * kColumns; ++i, ++index) {
        const std::uint8_t ch = cells_[index].ch;
        // The first character that is not a space decides: 1 when it lies above the space, -1 when
        // below, as a zero does.
        if (ch != ' ') return ch > ' ' ? 1 : -1;
    }
    return 0;
}

void TextScreen::blank_area(int row, int column, int height, int width, std::optional<std::uint8_t> attribute) {
    if (height <= 0 || width <= 0) return;
    touch();
    row = clamp_row(row);
    column = clamp_column(column);
    std::optional<std::uint8_t> a = override_active_ ? std::optional<std::uint8_t>(override_attr_) : attribute;
    if (a) a = shown(*a);
    for (int r = row; r < row + height && r <= kRows; ++r)
        for (int c = column; c < column + width && c <= kColumns; ++c) {
            platform::Cell& cell = at(r, c);
            cell.ch = ' ';
            if (a) cell.attr = *a;
        }
}

void TextScreen::scroll_up(int row, int column, int height, int width, int lines,
                           std::optional<std::uint8_t> attribute) {
    if (height <= 0 || width <= 0 || lines <= 0) return;
    touch();
    row = clamp_row(row);
    column = clamp_column(column);
    // The rectangle is trimmed to the grid first, so lines is capped by the rows really there;
    // scrolling by the full height or more just blanks it.
    height = std::min(height, kRows - row + 1);
    width = std::min(width, kColumns - column + 1);
    lines = std::min(lines, height);
    for (int r = row; r < row + height - lines; ++r)
        for (int c = column; c < column + width; ++c) at(r, c) = at(r + lines, c);
    blank_area(row + height - lines, column, lines, width, attribute);
}

void TextScreen::set_area(int row, int column, int height, int width) {
    area_.row = clamp_row(row);
    area_.column = clamp_column(column);
    // The height stays at least 1 while the width may be 0. From row 20, a height of 10 becomes 6.
    area_.height = std::clamp(std::min(height, kRows - area_.row + 1), 1, kRows);
    area_.width = std::clamp(std::min(width, kColumns - area_.column + 1), 0, kColumns);
}

int TextScreen::set_border(int colour) {
    if (monochrome_ || colour > 254 || colour < 0) return -1;
    border_ = static_cast<std::uint8_t>(colour & 0x0F);
    if (!blanked_) rt_.platform.display.set_border(border_);
    else saved_border_ = border_;
    return 0;
}

void TextScreen::place_cursor(int row, int column) {
    touch();
    cursor_row_ = clamp_row(row) - 1;
    cursor_column_ = clamp_column(column) - 1;
}

// --- blanker

void TextScreen::reset_idle() { idle_since_ = rt_.platform.clock.ticks(); }

void TextScreen::idle_poll() {
    // A limit of 0 turns the blanker off.
    if (idle_limit_ == 0 || blanked_) return;
    if (rt_.platform.clock.ticks() - idle_since_ >= idle_limit_) blank_screen();
}

bool TextScreen::wake() {
    reset_idle();
    if (!blanked_) return false;
    unblank_screen();
    return true;
}

void TextScreen::blank_screen() {
    if (blanked_) return;
    blanked_ = true;
    // Shape and border are saved before the lines below overwrite them; the early return above
    // keeps a second call from saving the dark values.
    saved_shape_ = cursor_shape_;
    saved_border_ = border_;
    cursor_hidden();
    border_ = 0;
    rt_.platform.display.set_border(0);
    rt_.platform.display.set_blanked(true);
}

void TextScreen::unblank_screen() {
    if (!blanked_) return;
    // Cleared before flush, which does nothing while the flag is set.
    blanked_ = false;
    cursor_shape_ = saved_shape_;
    border_ = saved_border_;
    rt_.platform.display.set_blanked(false);
    rt_.platform.display.set_border(border_);
    flush();
}

// --- sound

void TextScreen::tone(int frequency, int duration) {
    if (duration <= 0) return;
    // Hundredths of a second become whole ticks of 55 ms, cut down: 16 gives 160 / 55 = 2, and 5
    // or less gives 0.
    const int ticks = duration * 10 / 55;
    const int milliseconds = static_cast<int>(ticks * 1000.0 / platform::kTicksPerSecond);
    // A frequency below 100 is a silent pause and waits even with sound off; a real tone with
    // sound off returns without waiting.
    if (frequency >= 100) {
        if (!sound_on) return;
        rt_.platform.display.tone(frequency, milliseconds);
    }
    if (milliseconds > 0) rt_.platform.clock.sleep_ms(milliseconds);
}

void TextScreen::error_beep() {
    if (sound_on) tone(150, 16);
}

void TextScreen::flush() {
    if (blanked_) return;
    // The next touch now notes a fresh time for progress to measure from. A flush refused in the
    // dark leaves the changes pending.
    changed_ = false;
    platform::CursorShape shape{cursor_shape_.start, cursor_shape_.end, cursor_shape_.hidden()};
    rt_.platform.display.present(cells_, cursor_row_, cursor_column_, shape);
}

void TextScreen::progress() {
    if (changed_ && !blanked_ && rt_.platform.clock.milliseconds() - changed_at_ >= kShowAfterMs) flush();
}

}  // namespace velmora::screen
