#pragma once
#include <array>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/frame/picture_record.h"
#include "engine/screen/keyboard.h"
#include "engine/screen/text_screen.h"

namespace velmora::screen {

// The Num Lock stack: up to ten saved states.
class NumLockStack {
public:
    static constexpr int kDepth = 10;
    // On a full stack the state replaces the tenth entry.
    void push(bool state);
    // The state saved last; nullopt when the stack is empty.
    std::optional<bool> pop();
    int depth() const { return depth_; }

private:
    std::array<bool, kDepth> states_{};
    int depth_ = 0;
};

// State that the field editors share with the field-entry loop.
struct EntryState {
    bool insert_mode = false;    // engine-wide insert mode, off at start
    bool pass_through = false;   // fields are walked without editing
    bool changed = false;        // the last edit changed the field's text
    bool num_lock = false;       // the Num Lock state the engine keeps
    bool calculator_numbers = false;  // numeric pictures start in right entry (VELMORA_ENTRY)
    NumLockStack num_lock_stack;
};

struct EditorContext {
    TextScreen& screen;
    Keyboard& keyboard;
    EntryState& state;
};

struct TextEditRequest {
    int row = 1;     // 1-based screen position of the field
    int column = 1;
    int width = 1;   // display width; the text may be longer and scrolls
    int field = 1;   // this field's number
    bool auto_advance = false;
    bool upper_case = false;
    bool numeric_only = false;
    std::uint8_t colour = 0x70;  // colour while selected
    std::size_t capacity = 255;  // the longest text the variable takes (the text's length rules)
};

// Edits the text in place; its length is the edited length (at least 1).
// Returns the next field number: field + 1 forwards, field - 1 backwards,
// field itself when it cannot edit. The field's own checks (required, the
// whole-value upper case, the conversion into the variable) are the caller's.
int edit_text(EditorContext& ctx, const TextEditRequest& request, std::string& text);

namespace picture_option {
inline constexpr std::uint16_t kOverwrite = 0x2000;
inline constexpr std::uint16_t kInsert = 0x4000;
}  // namespace picture_option

struct PicturedEditRequest {
    int row = 1;
    int column = 1;
    int field = 1;
    frame::PictureRecord picture{nullptr};
    bool num_lock = false;
    bool overwrite = false;  // option 0x2000
    bool insert = false;     // option 0x4000
    bool auto_advance = false;
    bool required = false;
    std::uint8_t colour = 0x70;
};

// Edits a number, date, time or pattern through its picture; on a forward
// completion the value is what the text deformats to. Same result as
// edit_text. A required number that is zero is the caller's to refuse.
int edit_pictured(EditorContext& ctx, const PicturedEditRequest& request, double& value);

// A refused required field: error beep, the cells covered with blinking
// full blocks in the colour, a wait for the next key (left for the editor),
// the cells put back.
void flash_field(EditorContext& ctx, int row, int column, int width, std::uint8_t colour);

// Num Lock for a field (option 0x0800) or a window: when Num Lock control is
// allowed, saves the keyboard's state on the stack and sets it; false when
// control is off (nothing saved, nothing to restore).
bool push_num_lock(EditorContext& ctx, bool on);
// Puts back the state saved last.
void pop_num_lock(EditorContext& ctx);
// At the end of the run: the oldest saved state back, the stack emptied.
void restore_num_lock_states(EditorContext& ctx);

}  // namespace velmora::screen
