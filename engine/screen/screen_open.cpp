/*
 * Opens a screen structure. open_structure pushes a ScreenState, places the window, saves what
 * lies under it, settles its colour and clears it, then hands the elements to Opening. Opening
 * goes over them three times: it paints areas and builds field records, then computes each
 * element's colours, then draws. The order matters, because the attribute map filled by the paint
 * areas supplies colours in the second pass, and the third reads the colour bytes the second
 * stored in the descriptors.
 */
#include <algorithm>
#include <array>

#include "engine/frame/declaration_kinds.h"
#include "engine/frame/error_table.h"
#include "engine/frame/object_reference.h"
#include "engine/screen/screen_builder.h"
#include "engine/screen/screen_elements.h"
#include "engine/screen/screen_stack.h"
#include "engine/screen/window_placement.h"

namespace velmora::screen {

namespace e = element;
using frame::Descriptor;
using frame::SymbolId;

namespace {

// The reverse a selected colour takes: intensity dropped, blink kept.
std::uint8_t selected_reverse(std::uint8_t a) {
    // Foreground and background swap and bit 0x08 is lost: 0x9E gives 0x80 | 0x60 | 0x01 = 0xE1.
    return static_cast<std::uint8_t>((a & 0x80) | ((a & 0x07) << 4) | ((a & 0x70) >> 4));
}
// Reverse comes last, so it works on an attribute that already has its blink and intensity bits.
std::uint8_t with_flags(std::uint8_t a, std::uint16_t flags) {
    if (flags & e::flag::kBlink) a |= 0x80;
    if (flags & e::flag::kIntense) a |= 0x08;
    if (flags & e::flag::kReverse) a = reverse_attribute(a);
    return a;
}

using AttributeMap = std::array<std::uint8_t, kRows * kColumns>;

// Coordinates are 1-based, so row 2, column 3 is index kColumns + 2. Positions off the screen are
// clamped to the nearest edge cell, which keeps the index inside the array.
std::uint8_t& map_at(AttributeMap& m, int row, int column) {
    return m[static_cast<std::size_t>((std::clamp(row, 1, kRows) - 1) * kColumns + std::clamp(column, 1, kColumns) - 1)];
}

// The whole screen as cells, for header flag 0x10 and paint areas that keep characters.
struct ScreenCopy {
    // While false the cells are blank defaults, and paint takes its characters from the live
    // screen instead.
    bool taken = false;
    platform::CellGrid cells{};
};

// Holds the working state for opening one screen. It stores references, so the stack, the state
// and the copy must outlive it.
class Opening {
public:
    Opening(ScreenStack& stack, ScreenState& s, FieldKinds& kinds, const ScreenCopy& copy)
        : stack_(stack), s_(s), text_(stack.text()), kinds_(kinds), copy_(copy) {}

    void run(const std::vector<Descriptor>& elements, std::uint16_t header_flags) {
        // Every cell starts with the window's colour, so an element outside all paint areas that
        // takes its colour from the screen gets that one.
        map_.fill(s_.colour);
        if (header_flags & e::flag::kKeepCharacters) {
            if (header_flags & e::flag::kColourFromScreen) {
                // The copy is filled here, since open_structure takes it whenever kKeepCharacters
                // is set. Both arrays run row by row, so one index serves both.
                for (std::size_t i = 0; i < map_.size(); ++i) map_[i] = copy_.cells[i].attr;
            } else {
                for (int r = s_.top; r < s_.top + s_.height; ++r)
                    text_.write_text(r, s_.left, std::string(static_cast<std::size_t>(s_.width), '\0'), s_.colour);
            }
        }
        for (const Descriptor& d : elements) first_pass(d);
        // A menu whose count exceeds the items present is still pending here and gets its opened
        // routine now.
        finish_menu();
        for (const Descriptor& d : elements) colour_pass(d);
        for (const Descriptor& d : elements) draw_pass(d);
    }

private:
    void first_pass(const Descriptor& d) {
        const std::uint8_t k = d.kind();
        if (collecting_ != nullptr) {
            // Repeat groups and long pictured fields count towards the menu's total just as items
            // do: a count of 3 is used up by one group and two items.
            if (k == e::kRepeatGroup || k == e::kMenuItem || k == e::kPicturedFieldLong) {
                collecting_->items.push_back(d);
                if (--items_left_ == 0) finish_menu();
                return;
            }
        }
        if (k == e::kPaintArea) paint(d);
        else if (k == e::kEntryField || k == e::kPauseField || k == e::kPointField || k == e::kMultiRowField)
            append(d);
        else if (k == e::kMenuField) {
            // A new menu ends the previous one, even if that is still short of items.
            finish_menu();
            FieldRecord& f = append_record(d);
            items_left_ = frame::get16(d.bytes + e::kMenuItemCount);
            collecting_ = &f;
            // Without this, the first decrement would take the count from 0 to -1, and the test
            // for 0 would not end the menu.
            if (items_left_ == 0) finish_menu();
        }
    }

    void finish_menu() {
        if (collecting_ == nullptr) return;
        FieldRecord& f = *collecting_;
        // Cleared before the routine runs, so a second call does nothing and the menu is opened
        // only once.
        collecting_ = nullptr;
        opened(f);
    }

    FieldRecord& append_record(const Descriptor& d) {
        s_.fields.emplace_back();
        FieldRecord& f = s_.fields.back();
        f.element = d;
        const int copies = stack_.copies_of(s_, d);
        f.values.resize(static_cast<std::size_t>(copies));
        const Descriptor g = stack_.group_of(s_, d);
        const SymbolId index = g ? id_at(g.bytes, e::group::kIndex) : frame::kNoSymbol;
        if (id_at(d.bytes, e::input::kUseVariable) == frame::kNoSymbol) {
            for (int c = 1; c <= copies; ++c) stack_.load_value(s_, f, c);
            return f;
        }
        // The index variable is borrowed to step through the copies. With three copies and an
        // index of 7, values load with the index at 1, 2 and 3, and then 7 is put back.
        const std::int32_t saved = index != frame::kNoSymbol ? stack_.long_in(s_, index) : 0;
        for (int c = 1; c <= copies; ++c) {
            if (index != frame::kNoSymbol && copies > 1) stack_.set_long_in(s_, index, c);
            stack_.load_value(s_, f, c);
        }
        if (index != frame::kNoSymbol && copies > 1) stack_.set_long_in(s_, index, saved);
        return f;
    }

    void append(const Descriptor& d) { opened(append_record(d)); }

    // Called once the record's values are loaded and, for a menu, its items collected. A kind
    // without an opened routine needs nothing more.
    void opened(FieldRecord& f) {
        const auto& routine = kinds_.get(f.kind()).opened;
        if (routine) routine(stack_, s_, f);
    }

    void paint(const Descriptor& d) {
        const std::uint16_t flags = flags_of(d.bytes);
        const int height = d.bytes[e::kAreaHeight];
        const int width = d.bytes[e::kAreaWidth];
        if (height <= 0 || width <= 0) return;
        // An active override replaces the declared colour before shown() converts it.
        const std::uint8_t colour =
            text_.shown(text_.override_active() ? text_.override_attribute() : d.bytes[e::kColour]);
        const int copies = stack_.copies_of(s_, d);
        // Two bytes per cell, character then attribute.
        std::vector<std::uint8_t> cells(2 * static_cast<std::size_t>(width));
        for (int c = 1; c <= copies; ++c) {
            const Place p = stack_.place_of(s_, d, c);
            for (int r = p.row; r < p.row + height && r <= kRows; ++r) {
                // Clips at the right edge: a width of 10 starting at column kColumns - 2 leaves 3
                // cells.
                const int n = std::min(width, kColumns - p.column + 1);
                if (n <= 0) break;
                // Read first because the flags may keep the character, the attribute or both.
                text_.read_cells(r, p.column, n, cells.data());
                for (int i = 0; i < n; ++i) {
                    std::uint8_t ch = ' ';
                    if (flags & e::flag::kKeepCharacters)
                        ch = copy_.taken ? copy_.cells[static_cast<std::size_t>((r - 1) * kColumns + p.column - 1 + i)].ch
                                         : cells[2 * i];
                    cells[2 * i] = ch;
                    if (!(flags & e::flag::kColourFromScreen)) {
                        cells[2 * i + 1] = colour;
                        // Recorded for colour_pass. Where areas overlap, the later one wins, as it
                        // does on the screen.
                        map_at(map_, r, p.column + i) = colour;
                    }
                }
                text_.write_text(r, p.column, n, cells.data(), 0, mode::kCells);
            }
        }
    }

    void colour_pass(const Descriptor& d) {
        const std::uint8_t k = d.kind();
        if (k == e::kRepeatGroup) return;
        const std::uint16_t flags = flags_of(d.bytes);
        // An element has one computed colour for all its copies, so the cell under copy 1 decides
        // when the colour comes from the screen.
        const Place first = stack_.place_of(s_, d, 1);
        std::uint8_t c = (flags & e::flag::kColourFromScreen) ? map_at(map_, first.row, first.column) : d.bytes[e::kColour];
        // The override replaces the base colour only; the element's own blink, intensity and
        // reverse flags are still applied to it.
        if (text_.override_active()) c = text_.override_attribute();
        c = text_.shown(with_flags(c, flags));
        d.bytes[e::kComputedColour] = c;
        // Other kinds have no selected colour. In a text element byte 10 belongs to the text data,
        // so storing one there would overwrite it.
        if (k != e::kMenuItem && !e::is_input_field(k)) return;
        const bool reverse = (flags & e::flag::kSelectedReverse) != 0;
        std::uint8_t sel = reverse ? selected_reverse(c) : d.bytes[e::input::kSelectedColour];
        // Under an override the selected colour is derived from the override, whether or not
        // kSelectedReverse is set.
        if (text_.override_active()) sel = selected_reverse(text_.override_attribute());
        sel = text_.shown(sel);
        if (reverse && sel == c) sel = text_.shown(selected_reverse(sel));
        d.bytes[e::input::kComputedSelected] = sel;
    }

    void draw_pass(const Descriptor& d) {
        const std::uint8_t k = d.kind();
        const std::uint16_t flags = flags_of(d.bytes);
        const std::uint8_t colour = d.bytes[e::kComputedColour];
        std::string text;
        // While this stays true, the zeros built below only give the width to be coloured; stored
        // text clears it.
        bool colour_only = true;
        int width = 0;
        if ((k == e::kText && (flags & e::flag::kHasText)) || k == e::kMenuItem) {
            // This is the stored length, which for run-length text differs from the width drawn:
            // the three bytes FF C4 32 expand to 50 cells.
            const int length = d.bytes[k == e::kMenuItem ? e::kItemLength : e::kTextLength];
            const std::uint8_t* bytes = d.data_address(k == e::kMenuItem ? e::kItemData : e::kTextData);
            text = (flags & e::flag::kRunLength) ? run_length_expand(bytes, static_cast<std::size_t>(length))
                                                  : std::string(reinterpret_cast<const char*>(bytes), static_cast<std::size_t>(length));
            colour_only = false;
        } else if (k == e::kText) {
            width = d.bytes[e::kTextLength];
        } else if (k == e::kPicturedField || k == e::kPicturedFieldLong) {
            const std::uint8_t* p = stack_.picture_of(s_, d, k == e::kPicturedField ? e::kFieldPicture : e::kFieldPictureLong);
            width = p != nullptr ? p[0] : 0;
        } else if (k == e::kEntryField || k == e::kMenuField) {
            // A field without a picture has no width to colour, so nothing is drawn for it.
            if (stack_.picture_of(s_, d, e::input::kPicture) == nullptr) return;
            // The width comes from the record made in the first pass, found by the address of its
            // descriptor bytes.
            for (FieldRecord& f : s_.fields)
                if (f.element.bytes == d.bytes) width = stack_.display_width(s_, f);
        } else {
            return;
        }
        if (colour_only) {
            if (width <= 0) return;
            text.assign(static_cast<std::size_t>(width), '\0');
        }
        const int copies = stack_.copies_of(s_, d);
        for (int c = 1; c <= copies; ++c) {
            const Place p = stack_.place_of(s_, d, c);
            text_.write_text(p.row, p.column, text, colour, colour_only ? mode::kAttribute : mode::kAttribute | mode::kZeroSkips);
        }
    }

    ScreenStack& stack_;
    ScreenState& s_;
    TextScreen& text_;
    FieldKinds& kinds_;
    const ScreenCopy& copy_;
    AttributeMap map_{};
    FieldRecord* collecting_ = nullptr;
    int items_left_ = 0;
};

}  // namespace

Descriptor ScreenStack::follow(SymbolId id) { return frame::resolve_object(rt_, id); }

void ScreenStack::OPEN_SCREEN(SymbolId id) {
    const Descriptor h = id == frame::kNoSymbol ? Descriptor{} : follow(id);
    // A missing id and an element that is not a header fail alike. fatal must not return, since
    // the structure's bytes are read next.
    if (!h || h.kind() != e::kHeader) rt_.fatal(frame::error::kInvalidSymbol, "OPEN_SCREEN");
    open_structure(h);
}

// With a place given, the window opens exactly there; otherwise its position is worked out from
// the current area or the header's variables.
void ScreenStack::open_structure(const Descriptor& h, const Origin* place) {
    const std::uint16_t flags = flags_of(h.bytes);
    ScreenCopy copy;
    if (flags & (e::flag::kKeepCharacters | e::flag::kCopyScreen)) {
        // Taken before any screen is closed or cleared, so it shows what was visible when the open
        // was requested.
        copy.cells = text_.cells();
        copy.taken = true;
    }
    // A height of 0 marks a full screen, which closes every open screen first.
    const bool full = h.bytes[e::header::kHeight] == 0;
    // Read before the new state is pushed, while the area is still that of the screen in use.
    int r = text_.area_row(), c = text_.area_column(), w = text_.area_width();
    if (full) {
        while (!stack_.empty()) close(false);
        r = 1;
        c = 1;
        w = 1;
    }

    stack_.push_back(std::make_unique<ScreenState>());
    ScreenState& s = *stack_.back();
    s.header = h;
    s.module = h.table;
    // The module that opens the screen may differ from the one that declares it, so both tables
    // are kept.
    s.opener = &rt_.module_table();
    s.full_screen = full;
    s.screen_help = id_at(h.bytes, e::header::kHelpTopic);
    s.border = h.bytes[e::header::kBorder];
    const std::vector<Descriptor> elements = frame::members(h, frame::get16(h.bytes + e::header::kCount));
    // With no elements, the header itself counts as the last one.
    s.last_element = elements.empty() ? h.offset : elements.back().offset;

    if (!full) {
        s.height = std::min<int>(h.bytes[e::header::kHeight], kRows);
        // Width 0 means the full width, and larger values are cut to the screen.
        s.width = h.bytes[e::header::kWidth] == 0 ? kColumns : std::min<int>(h.bytes[e::header::kWidth], kColumns);
        const SymbolId row_var = id_at(h.bytes, e::header::kRowVariable);
        const SymbolId column_var = id_at(h.bytes, e::header::kColumnVariable);
        // Both variables are needed; one alone is ignored. Row 5 and column 10 replace the current
        // area with r = 4, c = 10, w = 0.
        if (row_var != frame::kNoSymbol && column_var != frame::kNoSymbol) {
            r = long_in(s, row_var) - 1;
            c = long_in(s, column_var);
            w = 0;
        }
        const Origin o = place != nullptr ? *place : place_window(r, c, w, s.height, s.width);
        s.top = o.row;
        s.left = o.column;
        // Must come before the clearing below, or the saved cells would already be blank.
        s.background = text_.save_window(s.top, s.left, s.height, s.width);
        if (!s.background) rt_.fatal(frame::error::kInsufficientMemory, "");
    }

    // Taken from the last opened screen's colour if the flag asks for it, then changed by the
    // flags: 0x17 with kBlink becomes 0x97. Unlike in colour_pass, an override here also discards
    // the effect of the flags.
    std::uint8_t colour = (flags & e::flag::kColourFromScreen) ? current_colour : h.bytes[e::kColour];
    colour = with_flags(colour, flags);
    if (text_.override_active()) colour = text_.override_attribute();
    s.colour = text_.shown(colour);
    current_colour = s.colour;
    // A border set by the program takes precedence over the header's.
    if (s.border != 0xFF && !text_.program_border) text_.set_border(s.border);

    if (!(flags & e::flag::kKeepCharacters)) {
        for (int row = s.top; row < s.top + s.height; ++row)
            text_.write_text(row, s.left, std::string(static_cast<std::size_t>(s.width), ' '), s.colour);
    }
    Opening(*this, s, kinds_, copy).run(elements, flags);

    s.position = 1;
    make_help_current(s, s.screen_help);
    // Drops the last key, so the new screen does not start with one from before it opened.
    if (keyboard_ != nullptr) keyboard_->clear_last_key();
}

}  // namespace velmora::screen
