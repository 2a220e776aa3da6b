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
    // False when the stack is full (the state is not saved).
    bool push(bool state);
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
    std::size_t capacity = 255;  // the longest text the variable takes
};

// Edits text in place. Returns the next field number: field + 1 forwards,
// less than field backwards, field itself when it cannot edit.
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

// Edits a number, date or time through its picture. Same result as edit_text.
int edit_pictured(EditorContext& ctx, const PicturedEditRequest& request, double& value);

// Shows a field in reverse and back again, with the error beep.
void flash_field(EditorContext& ctx, int row, int column, int width, std::uint8_t colour);

}  // namespace velmora::screen
