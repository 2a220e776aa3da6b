#pragma once
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/bytes.h"

namespace velmora::frame {

// A 16-bit symbol id: bit 15 set names the global table, clear the table of
// the module now running; the low 15 bits are the descriptor's byte offset.
using SymbolId = std::int16_t;

inline constexpr std::uint16_t kGlobalBit = 0x8000;
inline constexpr SymbolId kNoSymbol = -1;
inline constexpr SymbolId kLongTop = -2;
inline constexpr SymbolId kRealTop = -3;
inline constexpr SymbolId kStringTop = -4;
inline constexpr SymbolId kReferenceTop = -5;

inline constexpr SymbolId global_id(std::uint16_t offset) { return static_cast<SymbolId>(offset | kGlobalBit); }
inline constexpr bool is_global(SymbolId id) { return (static_cast<std::uint16_t>(id) & kGlobalBit) != 0; }
inline constexpr std::uint16_t id_offset(SymbolId id) { return static_cast<std::uint16_t>(id) & 0x7FFF; }

// A descriptor table and the data area beside it, both plain byte arrays.
struct DescriptorTable {
    std::string name;
    std::vector<std::uint8_t> entries;
    std::vector<std::uint8_t> data;
    bool global = false;
    std::uint32_t index = 0;  // position in the program's list of tables

    std::uint8_t* entry(std::uint16_t offset) { return entries.data() + offset; }
    const std::uint8_t* entry(std::uint16_t offset) const { return entries.data() + offset; }
    std::uint8_t* data_at(std::uint32_t offset) { return data.data() + offset; }
    SymbolId id_of(std::uint16_t offset) const { return global ? global_id(offset) : static_cast<SymbolId>(offset); }
};

// A descriptor found from a symbol id: where it is and whose data it uses.
struct Descriptor {
    std::uint8_t* bytes = nullptr;
    DescriptorTable* table = nullptr;
    std::uint16_t offset = 0;

    explicit operator bool() const { return bytes != nullptr; }
    std::uint8_t kind() const { return bytes[0]; }
    SymbolId id() const { return table->id_of(offset); }
    // The data offset held at the given byte of the descriptor.
    std::uint32_t data_offset(int at = 1) const { return get_offset24(bytes + at); }
    // Data area base + the descriptor's data offset.
    std::uint8_t* data_address(int at = 1) const { return table->data_at(data_offset(at)); }
};

// The entries that follow a group head (kind 21), memory table or screen
// head, stepped by the size rule; a size of 0 ends the walk early.
std::vector<Descriptor> members(const Descriptor& head, std::uint32_t count);

// Appends descriptors and data to a table and hands back symbol ids, so
// that no one writes byte offsets by hand.
class TableBuilder {
public:
    explicit TableBuilder(DescriptorTable& table) : table_(table) {}

    DescriptorTable& table() { return table_; }
    SymbolId next_id() const { return table_.id_of(static_cast<std::uint16_t>(table_.entries.size())); }

    // Appends one entry given whole; returns its id.
    SymbolId add(const std::vector<std::uint8_t>& entry);
    // Reserves data (zero-filled or copied); returns its data offset.
    std::uint32_t data(std::uint32_t size);
    std::uint32_t data(const std::vector<std::uint8_t>& bytes);

    // Common entries.
    SymbolId string_constant(std::string_view text);
    SymbolId byte_constant(std::uint8_t v);
    SymbolId short_constant(std::int16_t v);
    SymbolId long_constant(std::int32_t v);
    SymbolId real_constant(double v);
    SymbolId group(std::uint32_t data_offset, std::uint16_t length, std::uint16_t member_count);
    SymbolId byte_variable(std::uint32_t data_offset);
    SymbolId short_variable(std::uint32_t data_offset);
    SymbolId long_variable(std::uint32_t data_offset);
    SymbolId real_variable(std::uint32_t data_offset);
    SymbolId decimal_variable(std::uint32_t data_offset, std::uint8_t digits, std::uint8_t places);
    SymbolId string_variable(std::uint32_t data_offset, std::uint8_t length);
    SymbolId pictured_variable(std::uint32_t data_offset, SymbolId picture);
    SymbolId reference_parameter(std::uint32_t reference_offset);

    // Rewrites a word inside an entry that was added before (forward references).
    void patch16(SymbolId id, int at, std::uint16_t value);

private:
    DescriptorTable& table_;
};

}  // namespace velmora::frame
