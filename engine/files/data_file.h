// The data file under a record file's statements: its handle, its header
// (whose image the file control block holds), its slots and what is held of
// them in memory. The statements above it decide which slot; this type reads
// and writes it, in the order the rules below rest on.
//
// Durability. The data file is the record; the key files are an index that
// BUILD restores from it. "Synced" is one fdatasync; in rules 2 to 6 it is
// made only where the file is flushed after each change (the default;
// imports and benchmarks turn that off and leave the writes to the system,
// which a kill does not undo).
// The rules, in the order of a change:
//
//  1. Every change (ADD, PUT, DELETE, BUILD, the settling of the key files
//     at FLUSH and CLOSE) holds the data file's change lock, so a reader
//     copying the files under the shared lock sees them before or after it.
//     A file not flushed after each change takes it at its first change and
//     keeps it until the settling of rule 6: a reader sees the files before
//     or after the whole run of changes.
//  2. Before the first change after OPEN (or after a settling, rule 6)
//     reaches the data file, each key file it touches (ADD and DELETE: all;
//     PUT: those whose value changes) gets the changing mark in its header
//     (offset 24, zero in a closed file), synced.
//  3. Then the data file, slot and header in this order:
//     ADD of a new slot: the slot past the last, then the header counting it.
//     ADD of a reused slot: the header taking it off the deleted chain, then
//     the slot written live.
//     PUT: the slot rewritten in place, then the header (its change stamp).
//     DELETE: the slot's prefix (deleted, linked to the old head), then the
//     header naming it the head, with its count and live bounds.
//  4. Then the key entries: nodes written (or held in the node cache when
//     the file is not flushed after each change), never the key header:
//     while the mark is on disk the rest of that header says nothing.
//  5. Last the data file is synced: when the statement returns, the change
//     is on disk.
//  6. FLUSH, CLOSE and the end of a run settle each marked key file: held
//     nodes written back and synced, then the whole header with the mark
//     cleared, synced. A run that ends in error leaves the mark. Damage found
//     in a tree writes the mark before the fatal error. Key files whose
//     entries are left to a BUILD (FileEngine::defer_keys, an import) keep
//     the mark until that BUILD writes them anew.
//  7. BUILD: a record count beyond the file's slots is cut (header synced);
//     each key file is written over: its first block zeroed and synced (a
//     missing one created empty), the nodes synced, then its header, synced;
//     after the first key the deleted chain, its count and the live bounds
//     are set from the scan (links, then the header, synced).
//  8. CREATE writes the header and the descriptor tables and syncs them,
//     then creates each key file with an empty tree, synced.
//
// What a kill leaves, and what OPEN answers then:
//
//  9. Before the mark of rule 2 is on disk: nothing changed; OPEN 0.
// 10. After it, anywhere up to the settling of rule 6 (also after the change
//     returned): the mark; OPEN answers 46 "KEY FILE MUST BE REBUILT", and
//     BUILD writes the key files from the data file and mends it. Nothing a
//     returned change wrote is lost (rule 5). open_records (the tools'
//     reading in record order) opens no key file and reads the data file as
//     it stands.
// 11. Inside rule 3 the data file holds at worst a new slot the header does
//     not count yet (the next ADD writes over it) or a deleted slot that no
//     chain reaches, which the header's first or last live record may name;
//     that change is lost, it had not returned.
// 12. A PUT that changes no key value adds no mark: where none is on disk
//     from an earlier change, a kill inside it leaves the slot old or new,
//     the key files sound, and OPEN answers 0.
// 13. A power cut that reorders writes can also leave a chain that starts on
//     a live slot, a header that counts slots the file lacks, or a slot half
//     written (the format has no checksum). OPEN finds a header that
//     disagrees with the slots it names (consistent(): a few small reads)
//     and answers 46; BUILD mends it (rule 7).
// 14. Inside BUILD: a key file zeroed, cut short or empty, which OPEN answers
//     with 46; the keys the build has not reached yet still describe the
//     data file (mending moves no live record) and are compared as always.
// 15. No lock outlives a process: the deny-write locks and the change lock
//     are the system's and end with it. This engine never sets the header's
//     lock bit or log marker; OPEN waits while another program's are set.
#pragma once
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "engine/files/control_blocks.h"
#include "engine/files/data_header.h"
#include "engine/files/file_io.h"
#include "engine/files/record_buffers.h"
#include "engine/frame/runtime.h"

namespace velmora::files {

class DataFile {
public:
    // How a read goes on from the one before: a scan in record order refills
    // BUFFER's slots, other reads only use what is held.
    enum class Scan { None, Forward, Backward };

    // What BUILD's scan saw of the slots, for mending the file.
    struct SlotSummary {
        std::uint32_t first_live = 0;
        std::uint32_t last_live = 0;
        std::vector<std::pair<std::uint32_t, std::uint32_t>> deleted;  // record, link; ascending
    };

    // fcb: the control block holding the header image; automatic_caches:
    // the engine's switch for the read-ahead and the whole-file holding.
    DataFile(frame::Runtime& rt, FileIo& io, std::uint8_t* fcb, const bool& automatic_caches);
    DataFile(const DataFile&) = delete;
    DataFile& operator=(const DataFile&) = delete;

    // --- the handle (data_file.cpp)
    bool has_handle() const { return handle_ != platform::kNoHandle; }
    platform::Handle handle() const { return handle_; }
    const std::string& path() const { return path_; }
    // Read-write and deny-write, else read-only; the DOS error of the first
    // open when neither works.
    int open(const std::string& path, bool& read_only);
    // A new file at path: the control block's header with no records and its
    // descriptor tables, synced. The handle stays open; the DOS error.
    int create(const std::string& path);
    // Slot reads from a mapping of the file from now on, where the system
    // can make one (platform::FileSystem::map_reads).
    void map_reads(std::uint64_t resident_limit) { io_.fs().map_reads(handle_, resident_limit); }
    // Slots of these records are to be read soon: the file may start reading
    // them where they are not in memory (slot_io.cpp).
    void read_soon(const std::uint32_t* records, std::size_t count);
    // Gives the handle back; its DOS error.
    int close();
    // Bytes of the file before its slots (the descriptor tables); fewer at its end.
    std::size_t read_at(std::uint64_t offset, void* out, std::size_t size);

    // --- the change lock of rule 1 (data_file.cpp), through ChangeGuard
    // Taken unless held already; where the system has none, nothing.
    void begin_change();
    // Given back after a change, or with settling true after the settling
    // that ends a run of changes not flushed one by one.
    void end_change(bool settling);

    // --- the header (data_file.cpp)
    // The header once no other program holds the file (lock bit or log
    // marker): between looks the stop dialog is offered and a second waited.
    // Fatal when it is no data file's, or differs in owner or scrambling.
    DataFileHeader read_header();
    // The control block's header image to the file.
    void write_header();
    // The header's counts and names into the control block, which must agree
    // with it on record length, key count and the compared attributes; the
    // run-time state cleared, held slots forgotten.
    void take_header(const DataFileHeader& header);
    // Where the declaration allows CREATE and the file does not (or the
    // other way round), the file's header takes the declaration's bit.
    void take_create_attribute(std::uint16_t file_attributes);
    // The change stamp for a change made now.
    void stamp_change();
    // The sync after a change, unless the file is not flushed after each.
    void flush_after_change();

    // --- slots (slot_io.cpp)
    std::uint64_t slot_offset(std::uint32_t n) const;
    // Slot n, prefix and data, from what is held or from the file; its prefix
    // also into the control block. Fatal when the file ends before its
    // prefix, or before its data for a live slot. Inline for a slot held
    // already (a scan's next slot, most of the time).
    const std::uint8_t* read_slot(std::uint32_t n, Scan scan) {
        const std::uint8_t* slot = read_held(n);
        return slot != nullptr ? slot : fetch_slot(n, scan);
    }
    // Slot n as read_slot reads it where it is held already; nullptr where
    // read_slot would take more (and nothing is read).
    const std::uint8_t* read_held(std::uint32_t n) {
        const std::uint8_t* slot = held_already(n);
        if (slot == nullptr) return nullptr;
        read_ahead_.note_read(n);
        std::memcpy(fcb_ + fcb::kPrefixBuffer, slot, kRecordPrefixBytes);
        return slot;
    }
    // The live slot read_slot returned last that the record file took as
    // its record: its bytes as read (the key values a change starts from)
    // stay at taken() until another is taken. Where they lie in what is held,
    // they are copied aside only before that is about to change or go.
    void take(const std::uint8_t* slot) { taken_ = slot; }
    const std::uint8_t* taken() const { return taken_; }
    // count slots from first on, straight from the file; the bytes read.
    std::size_t read_slots(std::uint32_t first, std::uint32_t count, std::uint8_t* out);
    // The status byte of slot n, from the file.
    std::uint8_t slot_status(std::uint32_t n);
    // Bytes of slot n from offset on, to the file and to every held copy.
    void write_slot(std::uint32_t n, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size);
    // Slot reads that went to the file.
    std::uint64_t slot_reads() const { return slot_reads_; }

    // --- changes (slot_changes.cpp), in the order of rule 3; the control
    // block's prefix buffer holds the slot's prefix afterwards.
    // ADD: record data into a reused deleted slot or a new one; its number.
    std::uint32_t add(const std::uint8_t* data);
    // PUT: slot n rewritten with record data, its prefix from the control block.
    void rewrite(std::uint32_t n, const std::uint8_t* data);
    // DELETE: slot n made the head of the deleted chain.
    void remove(std::uint32_t n);

    // --- held slots (held_slots.cpp)
    // BUFFER: room for n slots, refilled by scans in record order; a buffer
    // that does not fit is none.
    void reserve_buffer(std::uint32_t n);
    // CACHE: slots 1..n held; false when the memory is not there.
    bool load_cache(std::uint32_t n);
    // FLUSH: the buffer, else the cache, let go.
    void drop_buffer_or_cache();
    // Every held slot let go (CLOSE).
    void release_held();
    // For the memory manager, one kind at a time; true when anything went.
    bool release_buffer();
    bool release_cache();
    bool release_read_ahead();
    bool release_whole_file();
    const SlotBlock* buffer() const { return buffer_.get(); }
    const SlotBlock* cache() const { return cache_.get(); }
    const HeldSlots& whole_file() const { return whole_file_; }

    // --- mending (data_repair.cpp)
    // Whether the header agrees with the slots it names (a few small reads).
    bool consistent();
    // A record count beyond the file's slots is cut to them.
    void mend_slot_count();
    // The deleted chain, its count and the live bounds set from BUILD's scan.
    void mend(const SlotSummary& slots);

private:
    // The slot where read_slot finds it first without a read: the cache,
    // the buffer, the whole file held, the read-ahead window; nullptr where
    // that takes more (a refill, a read, a source further down).
    const std::uint8_t* held_already(std::uint32_t n) const {
        if (cache_) return cache_->slot(n);
        if (buffer_) return buffer_->slot(n);
        if (automatic_caches_)
            if (const std::uint8_t* slot = whole_file_.slot(n)) return slot;
        return read_ahead_.slot(n);
    }
    // read_slot from the sources in turn, the file the last.
    const std::uint8_t* fetch_slot(std::uint32_t n, Scan scan);
    // The one place a single slot is read from the file: into slot_bytes_;
    // got the bytes read.
    const std::uint8_t* slot_from_file(std::uint32_t n, std::size_t& got);
    // The slot held in the cache or buffer (refilling the buffer when the
    // scan calls for it); nullptr when it must come from elsewhere.
    const std::uint8_t* held_slot(std::uint32_t n, Scan scan);
    // The slot from the read-ahead window, refilled when reads go in order.
    const std::uint8_t* read_ahead_slot(std::uint32_t n);
    // After enough reads about a small file, its slots are held whole.
    const std::uint8_t* whole_file_slot(std::uint32_t n);
    void write_through(std::uint32_t n, std::uint32_t offset, const std::uint8_t* bytes, std::uint32_t size);
    // The taken slot's bytes into kept_, before anything held changes or goes.
    void keep_taken();
    // BUFFER's and CACHE's descriptors in the control block.
    void describe_held();
    void sync();

    frame::Runtime& rt_;
    FileIo& io_;
    std::uint8_t* fcb_;
    const bool& automatic_caches_;
    platform::Handle handle_ = platform::kNoHandle;
    std::string path_;
    enum class LockHeld { No, ForChange, ForRun } change_lock_ = LockHeld::No;
    std::unique_ptr<SlotBlock> buffer_;
    std::unique_ptr<SlotBlock> cache_;
    ReadAhead read_ahead_;
    HeldSlots whole_file_;
    // A slot read from the file, or the one ADD or PUT writes.
    std::vector<std::uint8_t> slot_bytes_;
    const std::uint8_t* taken_ = nullptr;  // a held slot, slot_bytes_ or kept_
    std::vector<std::uint8_t> kept_;
    std::uint64_t slot_reads_ = 0;
};

}  // namespace velmora::files
