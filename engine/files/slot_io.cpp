// Reading and writing the data file's slots.
#include <algorithm>
#include <array>
#include <cstring>

#include "engine/files/data_file.h"
#include "engine/files/fcb_fields.h"

namespace velmora::files {

namespace err = frame::error;

// Records count from 1, so n must not be 0. The product is taken in 64 bits so that large files do
// not wrap. With data at 512 and slots of 100 bytes, record 3 lies at 512 + 2 * 100 = 712.
std::uint64_t DataFile::slot_offset(std::uint32_t n) const {
    Fcb c{fcb_};
    return std::uint64_t{c.u32(fcb::kDataOffset)} + std::uint64_t{n - 1} * c.record_length();
}

// Asks the cheapest source first and reads the single slot from the file last. The pointer may
// lead into a buffer that a later fetch refills, so it does not outlast the next call unless
// keep_taken has copied the slot.
const std::uint8_t* DataFile::fetch_slot(std::uint32_t n, Scan scan) {
    keep_taken();  // a refill, or a slot read into slot_bytes_
    const std::uint16_t length = Fcb{fcb_}.record_length();
    std::size_t got = length;
    const std::uint8_t* slot = held_slot(n, scan);
    // This look counts no miss; whole_file_slot below does, and may load the file.
    if (slot == nullptr && automatic_caches_) slot = whole_file_.slot(n);
    if (slot == nullptr) slot = read_ahead_slot(n);
    if (slot == nullptr) slot = whole_file_slot(n);
    if (slot == nullptr) slot = slot_from_file(n, got);
    // Noted whatever the source, so that a run in record order is recognised. It must follow
    // read_ahead_slot, which compares n with the slot read before it.
    read_ahead_.note_read(n);
    if (got < kRecordPrefixBytes) rt_.fatal(err::kInvalidDataFile, path_);
    std::memcpy(fcb_ + fcb::kPrefixBuffer, slot, kRecordPrefixBytes);
    // Only a slot read alone can come up short here. A deleted one needs no more than its prefix,
    // a live one must be complete.
    if ((slot[0] & slot_bit::kDeleted) == 0 && got < length) rt_.fatal(err::kInvalidDataFile, path_);
    return slot;
}

const std::uint8_t* DataFile::slot_from_file(std::uint32_t n, std::size_t& got) {
    const std::uint16_t length = Fcb{fcb_}.record_length();
    ++slot_reads_;
    slot_bytes_.resize(length);
    got = io_.read_at(handle_, slot_offset(n), slot_bytes_.data(), length, path_);
    return slot_bytes_.data();
}

// Records past the first 256 are left out, and nothing is reported back, so the slots must still
// be fetched in the usual way.
void DataFile::read_soon(const std::uint32_t* records, std::size_t count) {
    std::array<std::uint64_t, 256> offsets;  // only the first count are set and read
    count = std::min(count, offsets.size());
    for (std::size_t i = 0; i < count; ++i) offsets[i] = slot_offset(records[i]);
    io_.fs().read_soon(handle_, offsets.data(), count, Fcb{fcb_}.record_length());
}

std::size_t DataFile::read_slots(std::uint32_t first, std::uint32_t count, std::uint8_t* out) {
    return io_.read_at(handle_, slot_offset(first), out, std::size_t{count} * Fcb{fcb_}.record_length(), path_);
}

// Reads one byte from the file itself and leaves the prefix copy in the FCB alone, which still
// belongs to the current record.
std::uint8_t DataFile::slot_status(std::uint32_t n) {
    std::uint8_t status = 0;
    if (io_.read_at(handle_, slot_offset(n), &status, 1, path_) < 1) rt_.fatal(err::kInvalidDataFile, path_);
    return status;
}

// The file is written first, then every held copy, so later reads from memory agree with the disk.
void DataFile::write_slot(std::uint32_t n, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size) {
    io_.write_at(handle_, slot_offset(n) + offset, bytes, size, path_);
    write_through(n, offset, bytes, size);
}

void DataFile::write_through(std::uint32_t n, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size) {
    // The taken slot may be one of the copies changed below; it is copied out first so that it
    // keeps the bytes as they were read.
    keep_taken();
    read_ahead_.write_through(n, offset, bytes, size);
    whole_file_.write_through(n, offset, bytes, size);
    if (buffer_) buffer_->write_through(n, offset, bytes, size);
    if (cache_) cache_->write_through(n, offset, bytes, size);
}

// Moves the taken slot into kept_ before the memory it points into is refilled, changed or freed.
// Once it lies in kept_ nothing is done, as a vector must not be assigned from its own bytes.
void DataFile::keep_taken() {
    if (taken_ == nullptr || taken_ == kept_.data()) return;
    kept_.assign(taken_, taken_ + Fcb{fcb_}.record_length());
    taken_ = kept_.data();
}

}  // namespace velmora::files
