#pragma once
#include <array>
#include <cstdint>
#include <functional>

#include "engine/screen/screen_state.h"

namespace velmora::screen {

class FieldEntry;
class ScreenStack;

// The routines of one kind of input field. `enter` runs the field (the
// field-entry loop has already marked it entered, built its value and set
// the current area) and returns the next field number: its own number + 1
// to go forwards, less to go back. `opened` runs when OPEN_SCREEN has
// appended the field's record (for a menu field: after its last item).
struct FieldKindRoutines {
    std::function<int(FieldEntry& entry, ScreenState& screen, FieldRecord& field, int number)> enter;
    std::function<void(ScreenStack& screens, ScreenState& screen, FieldRecord& field)> opened;
};

// The table of field-kind routines, indexed by kind byte. The screen layer
// fills in entry and pause fields; menus and point lists register theirs.
class FieldKinds {
public:
    void set(std::uint8_t kind, FieldKindRoutines routines) { table_.at(kind) = std::move(routines); }
    const FieldKindRoutines& get(std::uint8_t kind) const { return table_.at(kind); }

private:
    std::array<FieldKindRoutines, 64> table_{};
};

}  // namespace velmora::screen
