#pragma once
#include <optional>
#include <string>
#include <string_view>

namespace velmora::platform {

// The UTF-8 text with each character that code page 437 lacks turned into
// its nearest letters (glibc's iconv //TRANSLIT under the C.UTF-8 locale,
// whatever the process's locale is): "Wałęsa" becomes "Walesa", "€" "EUR".
// Nothing when the text is no UTF-8, or when a character has no nearer
// letters than '?'.
std::optional<std::string> transliterate_to_cp437(std::string_view utf8);

}  // namespace velmora::platform
