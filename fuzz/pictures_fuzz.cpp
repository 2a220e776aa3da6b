// Format and deformat of arbitrary text through arbitrary picture records
// (and through every picture the builder makes): no crash, no access
// outside the record or the text, and a formatted text of exactly the
// picture's width.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/national_texts.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "engine/frame/picture_record.h"

namespace {

using namespace velmora::frame;

const char* const kNotations[] = {
    "number 3", "number 7 [###,###]", "number 7.2 [####.##]", "number 8.2 [$####.##]", "number 9.2 [##,###.##]",
    "number 9.2 [$#,###.##]", "number 10.2 [###,###.##]", "number 12.2 [-{EUR}#,###.##] float",
    "number 9.2 [(####.##)] pinned", "number 7.3 [##.###-] fill=*", "number 7.2 blank", "exponential [ #.####E+##]",
    "exponential [ ##.###E+###] blank", "date style 1", "date style 2", "date style 3", "date style 4",
    "date style 4 \" \"", "date style 5", "date style 6", "date style 7", "date style 8", "date style 9",
    "date style 10", "date style 11", "date style 12", "time style 1", "time style 2", "time style 3", "time style 4",
    "P##/##P", "P##/##/##P", "p(###) ###-####p", "p(###)-###-#### ext #####p", "pattern ^^#/^#", "text 1", "text 48",
};
constexpr std::size_t kNotationCount = sizeof kNotations / sizeof kNotations[0];

void check(const std::uint8_t* record, std::string_view text, const NationalTexts& texts) {
    const PictureRecord r(record);
    const std::string shown = format_picture(record, text, texts);
    if (shown.size() != static_cast<std::size_t>(r.width())) __builtin_trap();
    if (deformat_picture(record, text, texts, 2026).empty()) __builtin_trap();
    if (deformat_picture(record, shown, texts, 2026).empty()) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2) return 0;
    const std::uint8_t mode = data[0];
    NationalTexts texts;
    if (mode & 0x02) texts.bytes.fill(data[1] | 0x01);  // texts without terminators
    data += 1;
    size -= 1;

    if (mode & 0x01) {
        // A picture the builder makes, with the rest as the value.
        const std::vector<std::uint8_t> d = picture_descriptor(kNotations[data[0] % kNotationCount]);
        std::vector<std::uint8_t> record(d.begin() + 1, d.end());
        check(record.data(), std::string_view(reinterpret_cast<const char*>(data + 1), size - 1), texts);
    } else {
        // A raw record: the width and type from the input, then its bytes;
        // held in a buffer of exactly the record's size.
        if (size < 2) return 0;
        std::vector<std::uint8_t> header(picture::kTokens, 0);
        std::memcpy(header.data(), data, std::min<std::size_t>(size, header.size()));
        const std::size_t need = PictureRecord(header.data()).size();
        std::vector<std::uint8_t> record(need, 0);
        const std::size_t have = std::min(size, need);
        std::memcpy(record.data(), data, have);
        const std::string text(reinterpret_cast<const char*>(data + have), size - have);
        check(record.data(), text, texts);
    }
    const std::string plain(reinterpret_cast<const char*>(data), size);
    if (deformat_picture(nullptr, plain, texts, 2026).empty()) __builtin_trap();
    return 0;
}
