#pragma once
// Building expected printer bytes: texts placed at their columns.
#include <initializer_list>
#include <string>
#include <utility>

namespace velmora::app::testing {

// One printed line: texts at their columns (from 1), blanks between.
inline std::string line(std::initializer_list<std::pair<int, std::string>> parts) {
    std::string s;
    for (const auto& [column, text] : parts) {
        s.resize(static_cast<std::size_t>(column - 1), ' ');
        s += text;
    }
    return s;
}

// A field's text as printed: cut or filled with blanks to its width.
inline std::string padded(const std::string& text, std::size_t width) {
    return (text + std::string(width, ' ')).substr(0, width);
}

}  // namespace velmora::app::testing
