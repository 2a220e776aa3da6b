#include "engine/files/compiled_key.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "engine/files/control_blocks.h"

using namespace velmora;
using files::KeyEncoding;

// The prepared builder gives the general builder's bytes and blank verdict
// for random keys of every encoding, with and without upper-casing, under
// the built-in national table and a reordered one, including components
// that reach past the record, records that are blank and records of text.
TEST(CompiledKey, MatchesTheGeneralBuilder) {
    std::mt19937 random(5);
    frame::NationalTexts reordered;
    for (int c = 0; c < 256; ++c) reordered.bytes[frame::NationalTexts::kCollating + c] = static_cast<std::uint8_t>(255 - c);
    for (int i = 0; i < 51; ++i) reordered.bytes[frame::NationalTexts::kUpper + i] = static_cast<std::uint8_t>(random() % 3 ? 0 : random());
    const frame::NationalTexts plain;
    const KeyEncoding kinds[] = {KeyEncoding::String, KeyEncoding::Byte,  KeyEncoding::Short,
                                 KeyEncoding::Long,   KeyEncoding::Real,  KeyEncoding::Decimal};
    for (int shape_no = 0; shape_no < 300; ++shape_no) {
        const frame::NationalTexts& national = shape_no % 2 ? reordered : plain;
        files::KeyShape shape;
        shape.flags = shape_no % 3 ? files::key_flag::kUpperCase : 0;
        const std::uint16_t record_length = static_cast<std::uint16_t>(24 + random() % 40);
        const int parts = 1 + static_cast<int>(random() % 4);
        for (int p = 0; p < parts; ++p) {
            files::KeyComponent c;
            c.encoding = kinds[random() % 6];
            c.length = static_cast<std::uint16_t>(1 + random() % 20);  // strings of one and two words and more
            // now and then a component that reaches past the record
            c.offset =
                static_cast<std::uint16_t>(random() % (shape_no % 10 == 0 ? record_length + 5 : record_length - 20));
            shape.components.push_back(c);
            shape.length = static_cast<std::uint16_t>(shape.length + 20);
        }
        shape.length = static_cast<std::uint16_t>(shape.length - random() % 20);  // may cut the last component
        const files::CompiledKey compiled(shape, record_length, national);
        for (int r = 0; r < 40; ++r) {
            std::vector<std::uint8_t> record(record_length);
            // blank, zero, a few bytes, any bytes, printable ASCII (letters of both cases and
            // the bytes next to them)
            const int style = r % 5;
            for (auto& b : record)
                b = style == 0   ? ' '
                    : style == 1 ? 0
                    : static_cast<std::uint8_t>(style == 2   ? random() % 4 * 0x60
                                                : style == 3 ? random()
                                                             : 0x20 + random() % 0x5F);
            std::vector<std::uint8_t> want(shape.length), got(shape.length, 0xEE);
            files::build_key_value(shape, record.data(), record_length, national, want.data());
            const bool want_present = !files::key_value_is_blank(shape, want.data(), national);
            const bool got_present = compiled.encode(record.data(), got.data());
            ASSERT_EQ(got, want) << "shape " << shape_no << " record " << r;
            ASSERT_EQ(got_present, want_present) << "shape " << shape_no << " record " << r;
        }
    }
}
