#include "engine/frame/picture_builder.h"

#include <stdexcept>
#include <string>

#include "engine/frame/declaration_kinds.h"

namespace velmora::frame {

namespace {

std::vector<std::uint8_t> pattern(std::string_view text, bool lowercase) {
    const auto w = static_cast<std::uint8_t>(text.size());
    std::vector<std::uint8_t> d(1 + picture::kTokens + 2 * w, 0);
    d[0] = kind::kPicture;
    std::uint8_t* record = d.data() + 1;
    record[0] = w;
    record[1] = picture::kAlways | picture::kTypePattern;
    record[3] = lowercase ? 1 : 0;
    int digits = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        std::uint8_t* token = record + picture::kTokens + 2 * i;
        token[0] = static_cast<std::uint8_t>(text[i]);
        token[1] = text[i] == '#' ? picture::code::kDigit : picture::code::kLiteral;
        if (text[i] == '#') ++digits;
        if (i + 1 == text.size()) token[1] |= picture::kLast;
    }
    record[5] = static_cast<std::uint8_t>(digits);
    return d;
}

std::vector<std::uint8_t> string_picture(int width) {
    std::vector<std::uint8_t> d(25, 0);
    d[0] = kind::kPicture;
    d[1] = static_cast<std::uint8_t>(width);
    d[2] = picture::kAlways | picture::kTypeString;
    return d;
}

}  // namespace

std::vector<std::uint8_t> picture_descriptor(std::string_view notation) {
    if (notation.size() >= 2 && (notation.front() == 'P' || notation.front() == 'p') &&
        notation.back() == notation.front())
        return pattern(notation.substr(1, notation.size() - 2), notation.front() == 'p');
    if (notation.size() > 2 && (notation.substr(0, 2) == "@S" || notation.substr(0, 2) == "@s"))
        return string_picture(std::stoi(std::string(notation.substr(2))));
    throw std::invalid_argument("picture notation not known: " + std::string(notation));
}

}  // namespace velmora::frame
