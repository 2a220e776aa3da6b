/*
 * Maps an optional setting text to a number entry mode: absent or empty gives Standard,
 * "calculator" in upper or lower case gives Calculator, other text gives nullopt.
 */
#include "engine/screen/number_entry.h"

#include <algorithm>
#include <cctype>

namespace velmora::screen {

std::optional<NumberEntry> number_entry_setting(const std::optional<std::string>& value) {
    if (!value || value->empty()) return NumberEntry::Standard;
    std::string v = *value;
    std::transform(v.begin(), v.end(), v.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    if (v == "calculator") return NumberEntry::Calculator;
    return std::nullopt;
}

}  // namespace velmora::screen
