#pragma once
// Reading dates and times back: numbers and month names in a text.
#include <cstdint>
#include <string_view>

#include "engine/frame/national_texts.h"

namespace velmora::frame::pictures {

class Reader {
public:
    explicit Reader(std::string_view text) : s_(text) {}

    // Skips blanks, tabs, carriage returns, line feeds and backspaces.
    void skip_spaces();
    // The decimal integer at the current place (0 when there is no digit).
    std::int64_t number();
    // Skips what is not a digit, then reads a number.
    std::int64_t next_number();
    void skip_to_letter();
    // The first character at or after the current place that is a letter, or 0.
    char first_letter();
    // The month whose abbreviation (or full name) stands at the current
    // place, compared without regard to case over the name's length; 0 for none.
    int month(const NationalTexts& texts, bool full) const;

private:
    std::string_view s_;
    std::size_t p_ = 0;
};

bool is_letter(char c);

}  // namespace velmora::frame::pictures
