/*
 * Translates the data file's header between three forms: the 85 bytes on disk, the DataFileHeader
 * struct and the fields of the file control block. On opening, bytes go through decode into the
 * struct, and into_control_block then hands its counts and names to the block. On a change,
 * encode_control_block goes from the block straight to bytes without the struct. encode, decode
 * and encode_control_block each spell out the same byte offsets, so a change to the layout must be
 * made in all three.
 */
#include "engine/files/data_header.h"

#include <cstring>

#include "engine/frame/bytes.h"

namespace velmora::files {

using frame::get16;
using frame::get32;
using frame::put16;
using frame::put32;

std::array<std::uint8_t, kHeaderBytes> DataFileHeader::encode() const {
    // The fields are packed without padding, which leaves many at odd offsets, such as
    // record_count at 5. They are therefore put one by one instead of copying the struct whole.
    // The last one, 2 bytes at 83, ends at 85.
    std::array<std::uint8_t, kHeaderBytes> b{};
    std::uint8_t* p = b.data();
    p[0] = signature[0];
    p[1] = signature[1];
    put16(p + 2, attributes);
    p[4] = key_count;
    put32(p + 5, record_count);
    put32(p + 9, deleted_count);
    put16(p + 13, field_count);
    put16(p + 15, picture_count);
    put16(p + 17, array_count);
    put16(p + 19, record_length);
    put32(p + 21, data_offset);
    put32(p + 25, last_live);
    put32(p + 29, first_live);
    put32(p + 33, deleted_head);
    std::memcpy(p + 37, names.data(), names.size());
    std::memcpy(p + 61, prefixes.data(), prefixes.size());
    put16(p + 67, memo_length);
    put16(p + 69, memo_info);
    put32(p + 71, log_marker);
    put32(p + 75, change_time);
    put32(p + 79, change_date);
    put16(p + 83, header_check);
    return b;
}

// Reads 85 bytes from p and checks none of them; the caller makes sure they are there and asks
// signed_q3 about the signature, which is kept as found.
DataFileHeader DataFileHeader::decode(const std::uint8_t* p) {
    DataFileHeader h;
    h.signature = {p[0], p[1]};
    h.attributes = get16(p + 2);
    h.key_count = p[4];
    h.record_count = get32(p + 5);
    h.deleted_count = get32(p + 9);
    h.field_count = get16(p + 13);
    h.picture_count = get16(p + 15);
    h.array_count = get16(p + 17);
    h.record_length = get16(p + 19);
    h.data_offset = get32(p + 21);
    h.last_live = get32(p + 25);
    h.first_live = get32(p + 29);
    h.deleted_head = get32(p + 33);
    std::memcpy(h.names.data(), p + 37, h.names.size());
    std::memcpy(h.prefixes.data(), p + 61, h.prefixes.size());
    h.memo_length = get16(p + 67);
    h.memo_info = get16(p + 69);
    h.log_marker = get32(p + 71);
    h.change_time = get32(p + 75);
    h.change_date = get32(p + 79);
    h.header_check = get16(p + 83);
    return h;
}

// The bytes of the header, copied straight from the block's fields: the
// block holds them little-endian as the header does (ADD, PUT and DELETE
// write this with every change).
std::array<std::uint8_t, kHeaderBytes> DataFileHeader::encode_control_block(const std::uint8_t* c) {
    // Starts as zeros, which matters for the bytes no copy below reaches: the log marker at 71 to
    // 74 and the check at 83 and 84.
    std::array<std::uint8_t, kHeaderBytes> b{};
    std::uint8_t* p = b.data();
    const auto copy = [&](int at, int from, std::size_t size) { std::memcpy(p + at, c + from, size); };
    p[0] = 'Q';
    p[1] = '3';
    copy(2, fcb::kAttributes, 2);
    p[4] = c[fcb::kKeyCount];
    copy(5, fcb::kRecordCount, 4);
    copy(9, fcb::kDeletedCount, 4);
    copy(13, fcb::kFieldCount, 2);
    copy(15, fcb::kPictureCount, 2);
    copy(17, fcb::kArrayCount, 2);
    copy(19, fcb::kRecordLength, 2);
    copy(21, fcb::kDataOffset, 4);
    copy(25, fcb::kLastLive, 4);
    copy(29, fcb::kFirstLive, 4);
    copy(33, fcb::kDeletedHead, 4);
    // One copy takes both 12-byte names, and the next both 3-byte prefixes, so each pair must lie
    // side by side in the block.
    copy(37, fcb::kRecordName, 24);
    copy(61, fcb::kPrefix, 6);
    copy(67, fcb::kMemoLength, 2);
    copy(69, fcb::kMemoInfo, 2);
    copy(75, fcb::kChangeTime, 4);
    copy(79, fcb::kChangeDate, 4);
    return b;
}

void DataFileHeader::into_control_block(std::uint8_t* c) const {
    // The signature, attributes, log marker and header check are left out, so the block's
    // attributes remain those it had before. A caller that needs to compare them does so with the
    // struct.
    c[fcb::kKeyCount] = key_count;
    put32(c + fcb::kRecordCount, record_count);
    put32(c + fcb::kDeletedCount, deleted_count);
    put16(c + fcb::kFieldCount, field_count);
    put16(c + fcb::kPictureCount, picture_count);
    put16(c + fcb::kArrayCount, array_count);
    put16(c + fcb::kRecordLength, record_length);
    put32(c + fcb::kDataOffset, data_offset);
    put32(c + fcb::kLastLive, last_live);
    put32(c + fcb::kFirstLive, first_live);
    put32(c + fcb::kDeletedHead, deleted_head);
    std::memcpy(c + fcb::kRecordName, names.data(), names.size());
    std::memcpy(c + fcb::kPrefix, prefixes.data(), prefixes.size());
    put16(c + fcb::kMemoLength, memo_length);
    put16(c + fcb::kMemoInfo, memo_info);
    put32(c + fcb::kChangeTime, change_time);
    put32(c + fcb::kChangeDate, change_date);
}

}  // namespace velmora::files
