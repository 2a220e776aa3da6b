// ADD's, PUT's and DELETE's writes to the data file, slot and header in the
// order the durability rules of data_file.h rest on.
#include <cstring>

#include "engine/files/data_file.h"
#include "engine/files/fcb_fields.h"

namespace velmora::files {

namespace err = frame::error;

// Returns the number of the slot used: the head of the deleted chain where the file reuses deleted
// slots, otherwise the record count plus one. With 10 records and head 4 the record goes to slot 4
// and the count stays 10; with head 0 it goes to slot 11.
std::uint32_t DataFile::add(const std::uint8_t* data) {
    keep_taken();  // slot_bytes_ is rewritten
    Fcb c{fcb_};
    std::uint32_t n = 0;
    const std::uint32_t head = c.u32(fcb::kDeletedHead);
    const bool reuse = (c.u16(fcb::kAttributes) & attribute::kReuseDeleted) && head != 0;
    if (reuse) {
        std::uint8_t prefix[kRecordPrefixBytes];
        // A head past the record count, cut short or without its deleted bit means a broken chain;
        // going on could overwrite a live record.
        if (head > c.record_count() || io_.read_at(handle_, slot_offset(head), prefix, sizeof prefix, path_) < sizeof prefix ||
            (prefix[0] & slot_bit::kDeleted) == 0)
            rt_.fatal(err::kInvalidDataFile, path_);
        n = head;
        // A deleted slot keeps the number of the next one in the four bytes after its status,
        // where remove put it. Making that the head takes this slot off the chain.
        c.set32(fcb::kDeletedHead, frame::get32(prefix + 1));
        c.set32(fcb::kDeletedCount, c.u32(fcb::kDeletedCount) - 1);
    } else {
        n = c.record_count() + 1;
    }
    std::vector<std::uint8_t>& slot = slot_bytes_;
    slot.resize(c.record_length());
    std::memset(slot.data(), 0, kRecordPrefixBytes);
    slot[0] = slot_bit::kAdded;
    std::memcpy(slot.data() + kRecordPrefixBytes, data, c.record_length() - kRecordPrefixBytes);
    if (n > c.record_count()) c.set32(fcb::kRecordCount, n);
    if (n > c.last_live()) c.set32(fcb::kLastLive, n);
    // A first live record of 0 means the file has none. With 5 as the first, reusing slot 2 makes
    // it 2.
    if (c.first_live() == 0 || c.first_live() > n) c.set32(fcb::kFirstLive, n);
    stamp_change();
    const auto size = static_cast<std::uint32_t>(slot.size());
    if (reuse) {
        // The slot leaves the deleted chain before it is written live: a stop
        // in between leaves a deleted slot that no chain reaches.
        write_header();
        write_slot(n, 0, slot.data(), size);
    } else {
        // A new slot is written before the header counts it.
        write_slot(n, 0, slot.data(), size);
        write_header();
    }
    std::memcpy(fcb_ + fcb::kPrefixBuffer, slot.data(), kRecordPrefixBytes);
    return n;
}

// The prefix is carried over from the FCB, which keeps the earlier status bits, so n must be the
// record whose prefix was put there last.
void DataFile::rewrite(std::uint32_t n, const std::uint8_t* data) {
    keep_taken();  // slot_bytes_ is rewritten
    Fcb c{fcb_};
    std::vector<std::uint8_t>& slot = slot_bytes_;
    slot.assign(c.record_length(), 0);
    std::memcpy(slot.data(), fcb_ + fcb::kPrefixBuffer, kRecordPrefixBytes);
    slot[0] |= slot_bit::kRewritten;
    std::memcpy(slot.data() + kRecordPrefixBytes, data, c.record_length() - kRecordPrefixBytes);
    write_slot(n, 0, slot.data(), static_cast<std::uint32_t>(slot.size()));
    std::memcpy(fcb_ + fcb::kPrefixBuffer, slot.data(), kRecordPrefixBytes);
    stamp_change();
    write_header();
}

// Only the prefix is written; the record's data stays in the slot. The slot becomes the chain's
// new head: with head 4, removing record 7 makes slot 7 point to 4 and the header to 7. The slot
// goes first, so a stop in between leaves a deleted slot outside the chain and not a header that
// names a live one.
void DataFile::remove(std::uint32_t n) {
    Fcb c{fcb_};
    std::uint8_t prefix[kRecordPrefixBytes];
    std::memcpy(prefix, fcb_ + fcb::kPrefixBuffer, sizeof prefix);
    prefix[0] |= slot_bit::kDeleted;
    frame::put32(prefix + 1, c.u32(fcb::kDeletedHead));
    write_slot(n, 0, prefix, sizeof prefix);
    std::memcpy(fcb_ + fcb::kPrefixBuffer, prefix, sizeof prefix);
    c.set32(fcb::kDeletedHead, n);
    c.set32(fcb::kDeletedCount, c.u32(fcb::kDeletedCount) + 1);
    // Steps down over deleted slots, with one read of the file per slot, and ends at 0 when no
    // live record is left.
    if (n == c.last_live()) {
        std::uint32_t live = n - 1;
        while (live > 0 && (slot_status(live) & slot_bit::kDeleted)) --live;
        c.set32(fcb::kLastLive, live);
    }
    if (n == c.first_live()) {
        std::uint32_t live = n + 1;
        while (live <= c.record_count() && (slot_status(live) & slot_bit::kDeleted)) ++live;
        // Running past the record count means no live record is left; it is stored as 0, which add
        // tests for.
        c.set32(fcb::kFirstLive, live > c.record_count() ? 0 : live);
    }
    stamp_change();
    write_header();
}

}  // namespace velmora::files
