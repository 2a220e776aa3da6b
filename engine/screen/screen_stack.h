#pragma once
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/hooks.h"
#include "engine/frame/operand.h"
#include "engine/frame/runtime.h"
#include "engine/screen/field_kinds.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/screen_state.h"
#include "engine/screen/text_screen.h"
#include "engine/screen/window_placement.h"

namespace velmora::screen {

// A cell position on the 25 x 80 screen.
struct Place {
    int row = 1;
    int column = 1;
};

// A number formatted through a picture record, as a pictured variable holds it.
std::string format_number(frame::Runtime& rt, const std::uint8_t* picture, double value);
// Any value assigned through a picture record, as into a pictured variable.
std::string format_through(frame::Runtime& rt, const std::uint8_t* picture, frame::Operand& source);

// Field numbers relative to the selected one, as the field-number rule
// reads them (a negative n is the field at n + 16384 from the selected one).
inline constexpr int relative_field(int offset) { return offset - 16384; }
inline constexpr int kPreviousField = relative_field(-1);

// The open screens, newest on top, and the display operations on them.
// Screen fields are live through it (the values layer asks it).
class ScreenStack final : public frame::ScreenFieldAccess {
public:
    ScreenStack(frame::Runtime& rt, TextScreen& text, FieldKinds& kinds);
    ~ScreenStack() override;
    ScreenStack(const ScreenStack&) = delete;
    ScreenStack& operator=(const ScreenStack&) = delete;

    ScreenState* current() { return stack_.empty() ? nullptr : stack_.back().get(); }
    std::size_t depth() const { return stack_.size(); }
    // The colour screens take with header flag 0x01; each open screen's own while it is current.
    std::uint8_t current_colour = 0x07;

    // --- opening and closing
    void OPEN_SCREEN(frame::SymbolId screen);
    // OPEN_SCREEN for a window its procedure opens again once a full screen
    // has closed it. The first opening keeps the window's place and the
    // whole screen under it; an opening again puts that screen back when no
    // screen is open (the full screen took the ones it stood over) and
    // stands at the kept place. Kept until the opening module returns. A
    // full screen opens as OPEN_SCREEN does.
    void REOPEN_SCREEN(frame::SymbolId screen);
    // RETURN: the screens on top opened by this module, newest first.
    void close_screens_of(const frame::DescriptorTable& module_table);
    void close_top();

    // --- display operations (symbol ids, -1 omitted)
    void BLANK_AREA(frame::SymbolId row, frame::SymbolId column, frame::SymbolId height, frame::SymbolId width);
    void SHOW_VALUE(frame::SymbolId row, frame::SymbolId column, frame::SymbolId value, frame::SymbolId picture);
    void SCROLL_AREA(frame::SymbolId row, frame::SymbolId column, frame::SymbolId height, frame::SymbolId width,
                     frame::SymbolId lines);
    void DISPLAY_FIELDS(frame::SymbolId first, frame::SymbolId last);
    void UPDATE_FIELDS(frame::SymbolId first, frame::SymbolId last);
    // Each pushes its result on the long stack.
    void FIELD_ROW(frame::SymbolId element);
    void FIELD_COL(frame::SymbolId element);
    void FIELD_HEIGHT(frame::SymbolId element);
    void FIELD_WIDTH(frame::SymbolId element);

    // --- fields of the current screen
    // The field-number rule: a number above 0 is itself, 0 the selected
    // field, negative n the field at n + 16384 from the selected one. 0 without a screen.
    int field_number(int n);
    int field_number_of(frame::SymbolId id);
    // The range first..last of the field operations, in order (nullopt: no screen).
    std::optional<std::pair<int, int>> field_range(frame::SymbolId first, frame::SymbolId last);

    // --- elements, in the screen that holds them
    // The repeat group an element belongs to (empty without one).
    frame::Descriptor group_of(const ScreenState& s, const frame::Descriptor& element);
    int copies_of(const ScreenState& s, const frame::Descriptor& element);
    // The copy the group's index variable selects (1 when outside 1..copies).
    int current_copy(const ScreenState& s, const frame::Descriptor& element);
    Place place_of(const ScreenState& s, const frame::Descriptor& element, int copy);
    // The picture record an element's picture id names, nullptr for none.
    const std::uint8_t* picture_of(const ScreenState& s, const frame::Descriptor& element, int at);
    // Width in cells of an input field as drawn and entered.
    int display_width(const ScreenState& s, const FieldRecord& field);
    int display_height(const ScreenState& s, const FieldRecord& field);

    // --- the value store of a field
    void load_value(ScreenState& s, FieldRecord& field, int copy);   // from the use variable
    void store_value(ScreenState& s, FieldRecord& field, int copy);  // into the use variable
    // The field's value as shown (cut or formatted to its display width).
    std::string shown_text(ScreenState& s, FieldRecord& field, int copy);
    void show_field(ScreenState& s, FieldRecord& field, int copy);
    FieldValue& value_of(FieldRecord& field, int copy);
    // An operand on a symbol id of the screen's module.
    frame::Operand operand_in(const ScreenState& s, frame::SymbolId id, frame::Access access);
    std::int32_t long_in(const ScreenState& s, frame::SymbolId id);
    void set_long_in(const ScreenState& s, frame::SymbolId id, std::int32_t v);

    // frame::ScreenFieldAccess
    bool field_live(const frame::Descriptor& field) override;
    std::string read_field(const frame::Descriptor& field, std::size_t width) override;
    void write_field(const frame::Descriptor& field, std::string_view text) override;

    TextScreen& text() { return text_; }
    // Opening a screen clears the last key.
    void set_keyboard(Keyboard* keyboard) { keyboard_ = keyboard; }
    // Where the help topic in force is kept (F1 shows it).
    void set_help_topic(std::string* topic) { help_topic_ = topic; }
    // Makes a topic of the screen's module current: its text, none for kNoSymbol.
    void make_help_current(const ScreenState& s, frame::SymbolId topic);
    frame::Runtime& runtime() { return rt_; }

private:
    void open_structure(const frame::Descriptor& header, const Origin* place = nullptr);
    void forget_kept(const frame::DescriptorTable& module_table);
    void close(bool restore);
    void put_back_below();
    frame::Descriptor follow(frame::SymbolId id);
    std::optional<std::int32_t> argument(frame::SymbolId id);
    void push_position(frame::SymbolId element, bool row_wanted);
    void push_size(frame::SymbolId element, bool height_wanted);

    frame::Runtime& rt_;
    TextScreen& text_;
    FieldKinds& kinds_;
    Keyboard* keyboard_ = nullptr;
    std::string* help_topic_ = nullptr;
    std::vector<std::unique_ptr<ScreenState>> stack_;

    // A window REOPEN_SCREEN opened: its header, the module that opened it,
    // its first place and the screen as it stood before it first opened.
    struct KeptWindow {
        const frame::DescriptorTable* table = nullptr;
        std::uint16_t header = 0;
        const frame::DescriptorTable* opener = nullptr;
        Origin place;
        WindowHandle under;
    };
    std::vector<KeptWindow> kept_;
};

}  // namespace velmora::screen
