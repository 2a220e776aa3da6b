#pragma once
#include <array>
#include <cstdint>

#include "engine/files/control_blocks.h"

namespace velmora::files {

// The 85-byte header at the start of a data file.
struct DataFileHeader {
    std::array<std::uint8_t, 2> signature{{'Q', '3'}};
    std::uint16_t attributes = 0;
    std::uint8_t key_count = 0;
    std::uint32_t record_count = 0;
    std::uint32_t deleted_count = 0;
    std::uint16_t field_count = 0;
    std::uint16_t picture_count = 0;
    std::uint16_t array_count = 0;
    std::uint16_t record_length = 0;
    std::uint32_t data_offset = 0;
    std::uint32_t last_live = 0;
    std::uint32_t first_live = 0;
    std::uint32_t deleted_head = 0;
    std::array<std::uint8_t, 24> names{};    // record name and second name, 12 each
    std::array<std::uint8_t, 6> prefixes{};  // file prefix and second prefix, 3 each
    std::uint16_t memo_length = 0;
    std::uint16_t memo_info = 0;
    std::uint32_t log_marker = 0;
    std::uint32_t change_time = 0;
    std::uint32_t change_date = 0;
    std::uint16_t header_check = 0;

    bool signed_q3() const { return signature[0] == 'Q' && signature[1] == '3'; }
    std::array<std::uint8_t, kHeaderBytes> encode() const;
    static DataFileHeader decode(const std::uint8_t* bytes);
    // The bytes of the header a file control block describes (signed Q3,
    // log marker and check 0), and the fields of the block that OPEN takes
    // from a header.
    static std::array<std::uint8_t, kHeaderBytes> encode_control_block(const std::uint8_t* fcb);
    void into_control_block(std::uint8_t* fcb) const;
};

}  // namespace velmora::files
