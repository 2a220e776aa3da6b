/*
 * Turns the symbol ids of a program call into optional longs and hands them to the op_ methods.
 */
#include "engine/frame/conversion_matrix.h"
#include "engine/screen/keyboard.h"

namespace velmora::screen {

std::optional<std::int32_t> Keyboard::argument(frame::SymbolId id) { return frame::optional_long(rt_, id); }

// An omitted value counts as 0.
void Keyboard::CHARACTER_OF(frame::SymbolId value) { op_character_of(argument(value).value_or(0)); }

void Keyboard::ALERT_KEYS(frame::SymbolId first, frame::SymbolId last) { op_alert_keys(argument(first), argument(last)); }

}  // namespace velmora::screen
