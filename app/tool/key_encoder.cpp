/*
 * Makes the function with which a file check computes a record's key value, from the file's first
 * key. The function carries its own copy of the key's shape.
 */
#include "app/tool/key_encoder.h"

#include "engine/files/key_value.h"

namespace velmora::app::tool {

files::KeyEncoder key_encoder(const files::FileDeclaration& file, const frame::NationalTexts& national) {
    const files::KeyDeclaration& k = file.keys.front();
    files::KeyShape shape;
    shape.flags = k.flags;
    shape.length = k.length();
    for (const auto& c : k.components)
        shape.components.push_back({files::encoding_for(c.type, 0), c.offset, c.length});
    const auto record_length = file.data_length;
    // national is captured by reference and must outlive the returned function.
    return [shape, record_length, &national](const std::uint8_t* data, std::uint8_t* out) {
        files::build_key_value(shape, data, record_length, national, out);
        // Reads out, so the value must be built first.
        return (shape.flags & files::key_flag::kIndexBlanks) != 0 || !files::key_value_is_blank(shape, out, national);
    };
}

}  // namespace velmora::app::tool
