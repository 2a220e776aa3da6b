// The data file's handle and header.
#include "engine/files/data_file.h"

#include <cstring>

#include "engine/files/change_stamp.h"
#include "engine/files/fcb_fields.h"

namespace velmora::files {

namespace err = frame::error;

namespace {
// These attribute bits must be the same in the file and the declaration: take_header XORs the two
// words and masks the result with this, so a difference in any other bit, kCreate for one, passes
// there.
constexpr std::uint8_t kCompareAttributes = attribute::kMemo | attribute::kOwner | attribute::kScrambled |
                                            attribute::kReuseDeleted;

// The descriptor tables as the file holds them: pictures gain their zero byte.
std::vector<std::uint8_t> file_tables(std::uint8_t* fcb) {
    Fcb c{fcb};
    std::vector<std::uint8_t> tables;
    const std::uint8_t* p = fcb + fcb::kDescriptorTables;
    // The block holds its tables back to back: fields, keys, pictures, arrays. Each loop must
    // leave p exactly at the start of the next table, so the order of the loops is fixed.
    const std::uint32_t field_bytes = kFieldDescriptorBytes * c.u16(fcb::kFieldCount);
    tables.insert(tables.end(), p, p + field_bytes);
    p += field_bytes;
    for (std::uint8_t i = 0; i < c.u8(fcb::kKeyCount); ++i) {
        // Key descriptors vary in length, so each is measured at its own start before p can move
        // past it.
        const std::uint32_t size = key_descriptor_size(p);
        tables.insert(tables.end(), p, p + size);
        p += size;
    }
    for (std::uint16_t i = 0; i < c.u16(fcb::kPictureCount); ++i) {
        const std::uint16_t length = frame::get16(p);
        const auto with_zero = file_picture_descriptor(std::string(reinterpret_cast<const char*>(p + 2), length));
        tables.insert(tables.end(), with_zero.begin(), with_zero.end());
        // p moves by the length in the block, without the zero byte, since that byte exists only
        // in the copy for the file.
        p += 2 + length;
    }
    for (std::uint16_t i = 0; i < c.u16(fcb::kArrayCount); ++i) {
        // The 16-bit count at offset 2 gives the number of 4-byte entries after 6 fixed bytes: a
        // count of 2 makes 6 + 4 * 2 = 14 bytes.
        const std::uint32_t size = 6 + 4u * frame::get16(p + 2);
        tables.insert(tables.end(), p, p + size);
        p += size;
    }
    return tables;
}
}  // namespace

DataFile::DataFile(frame::Runtime& rt, FileIo& io, std::uint8_t* fcb, const bool& automatic_caches)
    : rt_(rt), io_(io), fcb_(fcb), automatic_caches_(automatic_caches) {}

// --- the handle

int DataFile::open(const std::string& path, bool& read_only) {
    path_ = path;
    read_only = false;
    platform::Handle h = platform::kNoHandle;
    if (const int first = io_.fs().open(path, platform::OpenMode::ReadWriteDenyWrite, h)) {
        // When both attempts fail, the caller gets the error of the read-write attempt, not that
        // of the fallback.
        if (io_.fs().open(path, platform::OpenMode::ReadOnlyDenyWrite, h) != 0) return first;
        read_only = true;
    }
    handle_ = h;
    return 0;
}

int DataFile::create(const std::string& path) {
    platform::Handle h = platform::kNoHandle;
    // A failed create returns before the control block or path_ is touched.
    if (const int e = io_.fs().create(path, h)) return e;
    path_ = path;
    Fcb c{fcb_};
    c.set32(fcb::kRecordCount, 0);
    c.set32(fcb::kDeletedCount, 0);
    c.set32(fcb::kDeletedHead, 0);
    // Slots start after the header and the tables, with one more byte for each picture because
    // file_tables adds its zero. With 200 descriptor bytes and 3 pictures that is 200 + 3 + 85 =
    // 288.
    c.set32(fcb::kDataOffset, c.u32(fcb::kDescriptorBytes) + c.u16(fcb::kPictureCount) + kHeaderBytes);
    c.set32(fcb::kLastLive, 0);
    c.set32(fcb::kFirstLive, 0);
    stamp_change();
    // write_header writes through handle_, so the handle is set first; the stamp is already in the
    // block and goes out with this header.
    handle_ = h;
    write_header();
    const std::vector<std::uint8_t> tables = file_tables(fcb_);
    io_.write_at(h, kHeaderBytes, tables.data(), tables.size(), path_);
    io_.flush(h, path_);
    return 0;
}

int DataFile::close() {
    if (handle_ == platform::kNoHandle) return 0;
    const platform::Handle h = handle_;
    // Cleared before the system call, so even a failing close leaves no handle here and a second
    // close returns 0.
    handle_ = platform::kNoHandle;
    change_lock_ = LockHeld::No;  // the system's lock ends with the handle
    return io_.fs().close(h);
}

void DataFile::begin_change() {
    if (change_lock_ != LockHeld::No || handle_ == platform::kNoHandle) return;
    // When the lock is not obtained the state stays No, so end_change unlocks nothing and the next
    // begin_change tries again.
    if (io_.fs().lock_changes(handle_, platform::ChangeLock::Exclusive) != 0) return;
    // The flush flag decides how long the lock lasts: ForChange ends with the next end_change,
    // ForRun only with one that is settling.
    change_lock_ = Fcb{fcb_}.has(position::kFlushAfterChange) ? LockHeld::ForChange : LockHeld::ForRun;
}

void DataFile::end_change(bool settling) {
    if (change_lock_ == LockHeld::No || (change_lock_ == LockHeld::ForRun && !settling)) return;
    io_.fs().unlock_changes(handle_);
    change_lock_ = LockHeld::No;
}

std::size_t DataFile::read_at(std::uint64_t offset, void* out, std::size_t size) {
    return io_.read_at(handle_, offset, out, size, path_);
}

// --- the header

DataFileHeader DataFile::read_header() {
    Fcb c{fcb_};
    // Each turn reads the header afresh, so counts changed by the other program while it held the
    // file are the ones returned.
    while (true) {
        std::uint8_t bytes[kHeaderBytes];
        if (io_.read_at(handle_, 0, bytes, kHeaderBytes, path_) < kHeaderBytes) rt_.fatal(err::kInvalidDataFile, path_);
        const DataFileHeader h = DataFileHeader::decode(bytes);
        if (!h.signed_q3()) rt_.fatal(err::kInvalidDataFile, path_);
        // XOR leaves the bits that differ, so a mismatch in either direction is fatal. It is
        // tested before the wait below, so a file that does not match is refused at once even
        // while another program holds it.
        if ((h.attributes ^ c.u16(fcb::kAttributes)) & (attribute::kOwner | attribute::kScrambled))
            rt_.fatal(err::kInvalidRecordDeclaration, path_);
        if ((h.attributes & attribute::kLocked) == 0 && h.log_marker == 0) return h;
        // Another program holds the file: offer the stop dialog, wait a second, look again.
        if (rt_.break_callback) rt_.break_callback();
        else rt_.break_poll();
        rt_.platform.clock.sleep_ms(1000);
    }
}

void DataFile::write_header() {
    const auto bytes = DataFileHeader::encode_control_block(fcb_);
    io_.write_at(handle_, 0, bytes.data(), bytes.size(), path_);
}

void DataFile::take_header(const DataFileHeader& header) {
    Fcb c{fcb_};
    const std::uint16_t declared = c.u16(fcb::kAttributes);
    if (header.record_length != c.record_length() || header.key_count != c.u8(fcb::kKeyCount) ||
        ((header.attributes ^ declared) & kCompareAttributes) != 0)
        rt_.fatal(err::kInvalidRecordDeclaration, path_);
    // The file's attributes are not copied: the block keeps the declared ones, and write_header
    // later writes those.
    header.into_control_block(fcb_);
    // Run-time state: flags, last operation, prefix buffer, current record,
    // position, SET mode and symbol, lock flag, key position, buffers.
    std::memset(fcb_ + fcb::kPositionFlags, 0, fcb::kRecordCount - fcb::kPositionFlags);
    std::memset(fcb_ + fcb::kSetMode, 0, 3);
    std::memset(fcb_ + fcb::kHoldTimeout, 0, fcb::kDescriptorTables - fcb::kHoldTimeout);
    // The memset above cleared this flag too, so it is set afterwards; every open thus starts with
    // flushing after each change.
    c.set8(fcb::kPositionFlags, position::kFlushAfterChange);
    c.set16(fcb::kHandle, static_cast<std::uint16_t>(handle_));
    // taken_ may point into the read-ahead window or the whole-file holding, so its bytes are
    // copied aside before both are forgotten.
    keep_taken();
    read_ahead_.forget();
    whole_file_.forget();
}

void DataFile::take_create_attribute(std::uint16_t file_attributes) {
    const std::uint16_t declared = Fcb{fcb_}.u16(fcb::kAttributes);
    if (((file_attributes ^ declared) & attribute::kCreate) == 0) return;
    DataFileHeader header = read_header();
    // Only the kCreate bit comes from the declaration; all other bits stay as the file has them.
    header.attributes = static_cast<std::uint16_t>((header.attributes & ~attribute::kCreate) | (declared & attribute::kCreate));
    // Encoded from the header just read, not from the control block, so the file's counts and
    // header_check go back unchanged.
    const auto bytes = header.encode();
    io_.write_at(handle_, 0, bytes.data(), bytes.size(), path_);
    sync();
}

void DataFile::stamp_change() {
    Fcb c{fcb_};
    // The stamp is worked out from the clock and the previous stamp in the block. It changes only
    // the block and reaches the file with the next write_header.
    const ChangeStamp s =
        next_change_stamp(rt_.platform.clock.now(), {c.u32(fcb::kChangeTime), c.u32(fcb::kChangeDate)});
    c.set32(fcb::kChangeTime, s.time);
    c.set32(fcb::kChangeDate, s.date);
}

void DataFile::flush_after_change() {
    if (Fcb{fcb_}.has(position::kFlushAfterChange)) sync();
}

void DataFile::sync() { io_.flush(handle_, path_); }

}  // namespace velmora::files
