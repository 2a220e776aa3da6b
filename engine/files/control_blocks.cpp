/*
 * Serialises file and key declarations into the byte images of descriptors and control blocks. The
 * descriptor builders append through a ByteWriter, so the order of the calls is the layout.
 * build_file_control_block gathers the field, key and picture tables first, because their total
 * size stands in the block ahead of them.
 */
#include "engine/files/control_blocks.h"

#include <cctype>

#include "engine/frame/bytes.h"

namespace velmora::files {

using frame::ByteWriter;

namespace {
std::string upper(std::string s) {
    // toupper is undefined for negative values other than EOF, hence the detour through unsigned
    // char for bytes above 7F.
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}
}  // namespace

std::uint8_t KeyDeclaration::length() const {
    unsigned n = 0;
    for (const auto& c : components) n += c.length;
    // The sum is kept in one byte, so the components may total at most 255.
    return static_cast<std::uint8_t>(n);
}

std::vector<std::uint8_t> field_descriptor(const FieldDeclaration& f) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.u8(f.type);
    w.text(upper(f.name), 16);
    w.u16(f.offset);
    w.u16(f.length);
    w.u8(f.type == field_type::kDecimal ? f.digits : 0);
    w.u8(f.type == field_type::kDecimal ? f.places : 0);
    w.u16(0);
    w.u16(f.picture);
    return out;
}

std::vector<std::uint8_t> key_descriptor(const KeyDeclaration& k) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.u8(static_cast<std::uint8_t>(k.components.size()));
    w.text(upper(k.name), 16);
    w.u8(k.flags);
    w.u8(k.length());
    for (const auto& c : k.components) {
        w.u8(c.type);
        w.u16(c.field_number);
        w.u16(c.offset);
        w.u8(c.length);
    }
    return out;
}

std::vector<std::uint8_t> file_picture_descriptor(const std::string& picture) {
    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    // The count includes the closing zero: P##/##P has 7 characters and is stored with 8.
    w.u16(static_cast<std::uint16_t>(picture.size() + 1));
    w.text(picture, picture.size());
    w.u8(0);
    return out;
}

std::vector<std::uint8_t> build_file_control_block(const FileDeclaration& file) {
    std::vector<std::uint8_t> tables;
    for (const auto& f : file.fields) {
        auto d = field_descriptor(f);
        tables.insert(tables.end(), d.begin(), d.end());
    }
    for (const auto& k : file.keys) {
        auto d = key_descriptor(k);
        tables.insert(tables.end(), d.begin(), d.end());
    }
    for (const auto& p : file.pictures) {
        ByteWriter w(tables);
        // No closing zero here, so the count is the bare text length, 7 for P##/##P.
        w.u16(static_cast<std::uint16_t>(p.size()));
        w.text(p, p.size());
    }

    std::vector<std::uint8_t> out;
    ByteWriter w(out);
    w.u16(file.attributes);
    w.u32(static_cast<std::uint32_t>(tables.size()));
    w.u32(0);  // data offset: computed by CREATE, read by OPEN
    w.u16(static_cast<std::uint16_t>(file.fields.size()));
    w.u16(static_cast<std::uint16_t>(file.pictures.size()));
    w.u16(0);
    w.u16(static_cast<std::uint16_t>(file.data_length + kRecordPrefixBytes));
    w.u8(static_cast<std::uint8_t>(file.keys.size()));
    w.text(file.record_name, 12);
    w.text("", 12);
    w.text(file.prefix, 3);
    w.text("", 3);
    w.u16(0);
    w.u16(0);
    // The writes above end at offset 53; this fills up to 160, where the tables must begin, so it
    // has to precede the insert.
    out.resize(fcb::kDescriptorTables, 0);  // run-time fields
    out.insert(out.end(), tables.begin(), tables.end());
    return out;
}

std::vector<std::uint8_t> build_key_control_block(const KeyDeclaration& key) {
    std::vector<std::uint8_t> out(kcb::kSize, 0);
    out[kcb::kDeclaredFlags] = key.flags;
    return out;
}

}  // namespace velmora::files
