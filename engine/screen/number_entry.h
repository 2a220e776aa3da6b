#pragma once
#include <optional>
#include <string>

namespace velmora::screen {

// How number fields take digits, from the environment variable
// VELMORA_ENTRY: unset or empty, as the field's options and the engine-wide
// insert mode say; "calculator", every field with a numeric picture in
// right entry, as with option 0x4000.
enum class NumberEntry { Standard, Calculator };

inline constexpr const char* kNumberEntryVariable = "VELMORA_ENTRY";

// nullopt for a value that names no setting.
std::optional<NumberEntry> number_entry_setting(const std::optional<std::string>& value);

}  // namespace velmora::screen
