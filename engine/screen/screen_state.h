#pragma once
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/frame/descriptor_table.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// One value of a field's value store: a text, or a number for fields edited
// through a non-text picture.
struct FieldValue {
    bool is_text = true;
    std::string text;
    double number = 0;
};

// What a field-kind routine keeps with its field between openings and
// entries (a menu's item records, for instance).
struct FieldExtra {
    virtual ~FieldExtra() = default;
};

// One input field of the open screen, in structure order, numbered from 1.
struct FieldRecord {
    bool entered = false;
    frame::Descriptor element;
    std::vector<FieldValue> values;  // one per repeat copy
    // A menu field's item elements, in element order.
    std::vector<frame::Descriptor> items;
    std::unique_ptr<FieldExtra> extra;

    std::uint8_t kind() const { return element.bytes[0]; }
};

// An open screen on the screen stack.
struct ScreenState {
    // Field entry: the field the next ACCEPT enters (1-based; fields.size() + 1
    // is past the end, 0 none), the field last selected or completed, and the
    // one CURRENT_FIELD reports.
    int position = 0;
    int selected = 0;
    int completed = 0;
    bool repeat_advance = false;
    bool pass_through = false;
    bool moved_by_select = false;  // SELECT_FIELD set the position since the last completion
    std::vector<FieldRecord> fields;

    frame::Descriptor header;
    frame::DescriptorTable* module = nullptr;  // the table the element ids resolve in
    const frame::DescriptorTable* opener = nullptr;  // the module whose RETURN closes it
    std::uint16_t last_element = 0;            // offset of the structure's last element
    std::uint8_t colour = 0x07;
    std::uint8_t border = 0xFF;
    frame::SymbolId screen_help = frame::kNoSymbol;
    frame::SymbolId field_help = frame::kNoSymbol;
    WindowHandle background;  // none for a full screen
    bool full_screen = false;
    int top = 1;
    int left = 1;
    int height = kRows;
    int width = kColumns;

    int field_count() const { return static_cast<int>(fields.size()); }
    FieldRecord* field(int number) {
        return number >= 1 && number <= field_count() ? &fields[static_cast<std::size_t>(number - 1)] : nullptr;
    }
    // The element lies within this structure.
    bool holds(const frame::Descriptor& d) const {
        return d.table == header.table && d.offset > header.offset && d.offset <= last_element;
    }
};

}  // namespace velmora::screen
