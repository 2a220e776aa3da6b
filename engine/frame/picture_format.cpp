#include "engine/frame/picture_format.h"

namespace velmora::frame {

// Placeholder until the picture formatter lands: the text, cut or padded to width.
std::string format_picture(const std::uint8_t* record, std::string_view value, const NationalTexts&) {
    std::string s(value);
    if (record) s.resize(record[0], ' ');
    return s;
}

std::string deformat_picture(const std::uint8_t*, std::string_view text, const NationalTexts&) { return std::string(text); }

}  // namespace velmora::frame
