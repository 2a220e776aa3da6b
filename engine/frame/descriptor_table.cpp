/*
 * Builds descriptor tables by appending raw bytes and walks the entries that follow a head. Each
 * builder method assembles one entry, kind byte first, and passes it to add, which returns the id
 * derived from its position. Data space is reserved separately, and the offset returned is what
 * variable and group entries store. Ids and offsets survive later appends, but a Descriptor's byte
 * pointer may not, since growing the vector can move its storage.
 */
#include "engine/frame/descriptor_table.h"

#include <cstring>

#include "engine/frame/declaration_kinds.h"

namespace velmora::frame {

// Starts just past the head and steps by each entry's own size. The result can be shorter than
// count when the table ends or a size is 0; the zero-size entry is left out.
std::vector<Descriptor> members(const Descriptor& head, std::uint32_t count) {
    std::vector<Descriptor> result;
    std::uint32_t at = head.offset + entry_size(head.bytes);
    for (std::uint32_t i = 0; i < count && at < head.table->entries.size(); ++i) {
        Descriptor d{head.table->entry(static_cast<std::uint16_t>(at)), head.table, static_cast<std::uint16_t>(at)};
        const std::uint32_t size = entry_size(d.bytes);
        if (size == 0) break;
        result.push_back(d);
        at += size;
    }
    return result;
}

SymbolId TableBuilder::add(const std::vector<std::uint8_t>& entry) {
    // Taken before the insert, because the id is the table's current end: after a 2-byte entry at
    // offset 0 the next id is 2, or 0x8002 as bits in a global table.
    const SymbolId id = next_id();
    table_.entries.insert(table_.entries.end(), entry.begin(), entry.end());
    return id;
}

std::uint32_t TableBuilder::data(std::uint32_t size) {
    const auto at = static_cast<std::uint32_t>(table_.data.size());
    table_.data.resize(at + size, 0);
    return at;
}

std::uint32_t TableBuilder::data(const std::vector<std::uint8_t>& bytes) {
    const auto at = static_cast<std::uint32_t>(table_.data.size());
    table_.data.insert(table_.data.end(), bytes.begin(), bytes.end());
    return at;
}

namespace {
std::vector<std::uint8_t> with_offset(std::uint8_t k, std::uint32_t data_offset) {
    std::vector<std::uint8_t> e{k};
    ByteWriter{e}.offset24(data_offset);
    return e;
}
}  // namespace

SymbolId TableBuilder::string_constant(std::string_view text) {
    // A three-byte text makes a five-byte entry: kind, length, then the text without a terminator.
    std::vector<std::uint8_t> e{kind::kStringConstant, static_cast<std::uint8_t>(text.size())};
    e.insert(e.end(), text.begin(), text.end());
    return add(e);
}

SymbolId TableBuilder::byte_constant(std::uint8_t v) { return add({kind::kByteConstant, v}); }

SymbolId TableBuilder::short_constant(std::int16_t v) {
    std::vector<std::uint8_t> e{kind::kShortConstant};
    ByteWriter{e}.u16(static_cast<std::uint16_t>(v));
    return add(e);
}

SymbolId TableBuilder::long_constant(std::int32_t v) {
    std::vector<std::uint8_t> e{kind::kLongConstant};
    ByteWriter{e}.u32(static_cast<std::uint32_t>(v));
    return add(e);
}

SymbolId TableBuilder::real_constant(double v) {
    std::vector<std::uint8_t> e(9, 0);
    e[0] = kind::kRealConstant;
    // Copied bytewise because the value starts at offset 1, where a double would not be aligned.
    std::memcpy(e.data() + 1, &v, 8);
    return add(e);
}

// The head stores only how many members it has, so they must be added directly after it for
// members() to find them.
SymbolId TableBuilder::group(std::uint32_t data_offset, std::uint16_t length, std::uint16_t member_count) {
    auto e = with_offset(kind::kGroup, data_offset);
    ByteWriter w{e};
    w.u16(length);
    w.u16(member_count);
    return add(e);
}

SymbolId TableBuilder::byte_variable(std::uint32_t o) { return add(with_offset(kind::kByteVariable, o)); }
SymbolId TableBuilder::short_variable(std::uint32_t o) { return add(with_offset(kind::kShortVariable, o)); }
SymbolId TableBuilder::long_variable(std::uint32_t o) { return add(with_offset(kind::kLongVariable, o)); }
SymbolId TableBuilder::real_variable(std::uint32_t o) { return add(with_offset(kind::kRealVariable, o)); }

SymbolId TableBuilder::decimal_variable(std::uint32_t o, std::uint8_t digits, std::uint8_t places) {
    auto e = with_offset(kind::kDecimalVariable, o);
    e.push_back(digits);
    e.push_back(places);
    return add(e);
}

SymbolId TableBuilder::string_variable(std::uint32_t o, std::uint8_t length) {
    auto e = with_offset(kind::kStringVariable, o);
    e.push_back(length);
    return add(e);
}

SymbolId TableBuilder::pictured_variable(std::uint32_t o, SymbolId picture) {
    auto e = with_offset(kind::kPicturedVariable, o);
    // The cast keeps all 16 bits of the id, so the global bit is stored with the offset.
    ByteWriter{e}.u16(static_cast<std::uint16_t>(picture));
    return add(e);
}

SymbolId TableBuilder::reference_parameter(std::uint32_t reference_offset) {
    auto e = with_offset(kind::kReferenceParameter, reference_offset);
    e.push_back(0);  // declared type: any
    return add(e);
}

// Overwrites in place, so sizes and later ids stay valid. The position counts from the kind byte:
// a pictured variable's picture id is at 4. The id's global bit is dropped and this builder's
// table is used, so the id must come from that table.
void TableBuilder::patch16(SymbolId id, int at, std::uint16_t value) { put16(table_.entry(id_offset(id)) + at, value); }

}  // namespace velmora::frame
