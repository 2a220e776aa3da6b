#pragma once
#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "engine/files/compiled_key.h"
#include "engine/files/control_blocks.h"
#include "engine/files/data_file.h"
#include "engine/files/file_io.h"
#include "engine/files/file_names.h"
#include "engine/files/key_file.h"
#include "engine/files/key_value.h"
#include "engine/files/record_buffers.h"
#include "engine/frame/bytes.h"
#include "engine/frame/hooks.h"
#include "engine/frame/open_files.h"
#include "engine/frame/runtime.h"

namespace velmora::files {

using frame::OpenFileKind;
using frame::OpenFileTable;

// The second flag byte.
namespace second_flag {
inline constexpr std::uint8_t kFindAgain = 0x01;
inline constexpr std::uint8_t kSetPositioned = 0x02;
}  // namespace second_flag

// Last-operation codes, also the operation codes of an implicit OPEN.
namespace operation {
inline constexpr std::uint8_t kSet = 1;
inline constexpr std::uint8_t kGet = 2;
inline constexpr std::uint8_t kNext = 3;
inline constexpr std::uint8_t kPrevious = 4;
inline constexpr std::uint8_t kAdd = 5;
inline constexpr std::uint8_t kPut = 6;
inline constexpr std::uint8_t kDelete = 7;
inline constexpr std::uint8_t kOpen = 9;
inline constexpr std::uint8_t kCache = 10;
inline constexpr std::uint8_t kBuffer = 11;
inline constexpr std::uint8_t kSkip = 18;
inline constexpr std::uint8_t kBuild = 22;  // OPEN without the key files
}  // namespace operation

inline constexpr int kRecordNotAvailable = 33;

// One KEY or index of a record file as the engine keeps it at run time.
struct KeyState {
    frame::SymbolId symbol = frame::kNoSymbol;
    std::uint8_t* kcb = nullptr;
    std::uint32_t descriptor_at = 0;  // byte offset of its descriptor in the control block
    KeyShape shape;
    bool index = false;
    std::string path;
    std::unique_ptr<KeyFile> file;
    std::vector<std::uint8_t> saved;        // key value of the current record
    std::vector<std::uint8_t> entry_value;  // entry buffer: value and record at the sequence position
    std::vector<std::uint8_t> sought;       // the value a statement looks for (key_value)
    std::uint32_t entry_record = 0;
    bool new_entered = false;  // whether ADD's or PUT's new value (new_values) goes into the key file
    bool new_differs = false;  // whether that value differs from the saved one (always for ADD)
    // The value builder prepared for the file's record length, made when first needed.
    std::unique_ptr<CompiledKey> encoder;
    std::uint16_t encoder_length = 0;
};

// One FILE declaration: its control block and the engine's side of it.
struct RecordFile {
    RecordFile(frame::Runtime& rt, FileIo& io, std::uint8_t* control_block, const bool& automatic_caches)
        : fcb(control_block), data(rt, io, control_block, automatic_caches) {}

    frame::SymbolId symbol = frame::kNoSymbol;
    std::uint8_t* fcb = nullptr;
    frame::Descriptor descriptor;
    // Set by the tools: the path to open and create instead of the declared name.
    std::string path_override;
    DataFile data;
    std::vector<KeyState> keys;
    int set_key = -1;  // key order on this key, -1 record order
    std::array<std::uint8_t, kKeyNodeBytes> node_buffer{};
    std::vector<std::vector<std::uint8_t>> new_values;  // ADD's and PUT's key values, one per key
    // Whether the keys' saved values are still to be built from the record
    // as last read (DataFile::taken): when a change first needs them (a scan
    // that changes nothing never does).
    bool saved_pending = false;
    bool keys_deferred = false;  // ADD leaves the key entries to BUILD (defer_keys)
};

// The file layer: record files, key files and the table of open files.
// Every statement clears the error code and leaves its outcome there.
class FileEngine final : public frame::FileHooks {
public:
    explicit FileEngine(frame::Runtime& rt);
    // Gives back every handle still held (a run that ended without closing).
    ~FileEngine() override;
    FileEngine(const FileEngine&) = delete;
    FileEngine& operator=(const FileEngine&) = delete;
    void close_all() override;
    // Start-up: initialise the file layer.
    void initialise();

    int OPEN(frame::SymbolId file);
    int CREATE(frame::SymbolId file);
    void SET(frame::SymbolId first, frame::SymbolId second = frame::kNoSymbol,
             frame::SymbolId pointer = frame::kNoSymbol);
    int NEXT(frame::SymbolId file);
    int PREVIOUS(frame::SymbolId file);
    void SKIP(frame::SymbolId file, frame::SymbolId count = frame::kNoSymbol);
    int GET(frame::SymbolId first, frame::SymbolId second);
    int ADD(frame::SymbolId file);
    int PUT(frame::SymbolId file);
    int DELETE(frame::SymbolId file);
    // EOF, BOF and POINTER push their result on the long stack and return it.
    std::int32_t EOF_(frame::SymbolId file);
    std::int32_t BOF(frame::SymbolId file);
    std::int32_t POINTER(frame::SymbolId file_or_key);
    int CLOSE(frame::SymbolId file);
    // Writes the key files of a file (or one key) anew from its data file:
    // 0, or "CREATES DUPLICATE KEY" when a key that forbids duplicates holds some.
    int BUILD(frame::SymbolId file_or_key);
    // Imports: until the next BUILD of the whole file, ADD writes its record
    // but no key entries, and the key files keep the changing mark (a stop
    // leaves them to be rebuilt at OPEN). Only where every key allows
    // duplicates, since a refused duplicate needs the tree; false otherwise,
    // and nothing changes. ADD is the only change meant meanwhile.
    bool defer_keys(frame::SymbolId file);

    // BUFFER, CACHE and FLUSH: memory for reads, never a change of results.
    // The amount is read as a real (omitted: 1.0).
    void BUFFER(frame::SymbolId file, frame::SymbolId amount = frame::kNoSymbol);
    void CACHE(frame::SymbolId file_or_key, frame::SymbolId amount = frame::kNoSymbol);
    void FLUSH(frame::SymbolId file_or_key);
    void buffer_records(frame::SymbolId file, double amount);
    void cache_records(frame::SymbolId file_or_key, double amount);
    // Benchmarks only: leave out the flush after each change.
    void set_flush_after_change(frame::SymbolId file, bool flush);
    // Releases buffers, then caches, then key node caches until `wanted`
    // bytes are free; true when anything was released.
    bool release_memory(std::size_t wanted);

    // The caches below BUFFER and CACHE: recently read key nodes and the
    // read-ahead of slots read in order. Tests turn them off to compare.
    bool automatic_caches = true;
    // Slot and node reads come from read-only mappings of the data and key
    // files where the system can make them (FileSystem::map_reads), else from positioned
    // reads; off, always positioned reads. Pages read stay mapped (and count
    // as the process's memory) for a file of up to mapped_resident_bytes,
    // whose read-ahead windows and batches come from the mapping as well; a
    // larger file is read through the mapping only in order, slot by slot.
    // 0: the memory that sizes caches (the default budget unless
    // the memory setting gives one), taken at OPEN.
    bool mapped_reads = true;
    std::uint64_t mapped_resident_bytes = 0;
    // How many recently read nodes each key file keeps in its protected list;
    // 0: NodeCache::kProtected, more for a file not flushed after each
    // change when the memory budget has room (NodeStore::use_recent_nodes).
    std::size_t recent_node_limit = 0;

    // How much the sort of a build keeps in memory before it spills runs to
    // the ".KTP" file; 0: 4 MiB, or the free memory when that is less.
    std::size_t sort_ceiling_bytes = 0;
    bool last_build_spilled = false;

    // OPEN compares each key file with its data file (a key file of another
    // data file, or an older copy, must be rebuilt): a file of up to this
    // many slots entry by entry, a larger one at its ends and at samples.
    std::uint32_t whole_key_check_records = 100000;
    // Off only in tests of damage that OPEN cannot see (it comes later, or a
    // large file's samples miss it).
    bool compare_keys_at_open = true;

    // The data file (and so its key files and work files) is opened and
    // created at this path instead of under the declared name in the current
    // directory, from the next OPEN or CREATE on; a relative path is taken
    // from the current directory, "" restores the declared name. For tools
    // that build a file beside the one in use.
    void set_file_path(frame::SymbolId file, const std::string& path);

    // OPEN with an operation code: 9 returns failures, any other halts with
    // the context text.
    int open_file(frame::SymbolId file, int operation_code, const char* context);
    // OPEN for reading in record order alone: the data file's own checks,
    // no key file opened or compared, and no look at what a stop in the
    // middle of a change left for BUILD to mend (record order reads every
    // slot the header counts). Failures are returned as OPEN's.
    int open_records(frame::SymbolId file);

    // The table of open files for the fatal report.
    std::vector<frame::OpenFileEntry> open_files() const override;
    const OpenFileTable& open_file_table() const { return open_files_; }
    OpenFileTable& open_file_table() { return open_files_; }
    // The engine's view of a FILE symbol (for tests and the tools). Inline:
    // statements come in runs on the file named last.
    RecordFile& record_file(frame::SymbolId file, const char* context) {
        if (RecordFile* f = named_last(file)) return *f;
        return find_record_file(file, context);
    }
    FileIo& io() { return io_; }

private:
    struct Target {
        RecordFile* file = nullptr;
        int key = -1;  // the KEY named, -1 when a FILE was named
    };
    struct Argument {
        enum Kind { None, Key, Number } kind = None;
        int key = -1;
        std::int64_t number = 0;
    };

    // symbols and arguments (file_engine.cpp)
    frame::Descriptor resolve_symbol(frame::SymbolId id);
    Target target(frame::SymbolId id, const char* context, bool keys_allowed);
    Argument argument(RecordFile& f, frame::SymbolId id, bool keys_allowed);
    std::int64_t read_number(frame::SymbolId id);
    RecordFile& find_record_file(frame::SymbolId file, const char* context);
    void attach(RecordFile& f);
    std::string declared_name(RecordFile& f);

    // the record file (file_engine.cpp)
    bool is_open(const RecordFile& f) const { return (f.fcb[fcb::kOpenState] & 0x7F) != 0; }
    void ensure_open(RecordFile& f, int code, const char* context);
    std::uint8_t* record_memory(RecordFile& f) {
        return rt_.resolve(static_cast<frame::SymbolId>(frame::get16(f.descriptor.bytes + 1))).data_address(1);
    }
    std::uint16_t data_length(const RecordFile& f) const {
        return static_cast<std::uint16_t>(frame::get16(f.fcb + fcb::kRecordLength) - kRecordPrefixBytes);
    }

    // OPEN and its steps, CLOSE (open_and_close.cpp)
    // OPEN; with_keys false leaves the key files out (open_records).
    int open_file(frame::SymbolId file, int operation_code, const char* context, bool with_keys);
    int open_data_handle(RecordFile& f, const std::string& path, bool& read_only);
    // The bytes of a file read at random that may stay mapped (mapped_resident_bytes).
    std::uint64_t mapped_resident_limit() const {
        return mapped_resident_bytes ? mapped_resident_bytes : rt_.memory.sizing_free();
    }
    void check_descriptors(RecordFile& f, const frame::Descriptor& record);
    void close_data(RecordFile& f, const char* context);
    ResolvedName file_name(RecordFile& f);
    void fail_open(RecordFile& f);
    // The data file's held slots and the key files' caches (buffers_and_caches.cpp).
    void release_buffers(RecordFile& f);

    // key files and key values (record_keys.cpp)
    int open_key_files(RecordFile& f, bool read_only);
    void close_key_files(RecordFile& f);
    // Before a change reaches the data file, its key files are marked as
    // changing (and the mark made durable).
    void mark_keys_changing(RecordFile& f);
    KeyFile& key_file(RecordFile& f, int key, const char* context);
    void sync_kcb(RecordFile& f, int key);
    // The key's value of the record in memory, held in the key's state until
    // the next call for that key.
    const std::vector<std::uint8_t>& key_value(RecordFile& f, int key);
    // The key value of the record in memory into out (resized to the key).
    // False when the value is blank.
    bool build_key(RecordFile& f, int key, std::vector<std::uint8_t>& out);
    // The key value of record data of the file's data length into out.
    bool encode_key(RecordFile& f, int key, const std::uint8_t* data, std::uint8_t* out);
    // Builds the saved key values of the record last read, if still pending.
    void settle_saved_keys(RecordFile& f);
    bool indexed(const KeyState& k, const std::vector<std::uint8_t>& value) const;

    // Whether the open key files hold exactly the live records' entries (key_binding.cpp).
    bool keys_describe_data(RecordFile& f);
    bool key_describes_data(RecordFile& f, int key);

    // reading (record_access.cpp)
    // Slot n into the record's memory; false for a deleted slot. scan: how
    // the read goes on from the one before (DataFile::read_slot).
    bool read_record(RecordFile& f, std::uint32_t n, DataFile::Scan scan);
    // The slot read into the record's memory; false for a deleted slot.
    bool take_record(RecordFile& f, const std::uint8_t* slot);
    // The file's place in its SET key.
    void set_key_place(RecordFile& f, int key, const KeyPlace& place);
    void refind(RecordFile& f, int key);
    // SET in each order, from its resolved arguments.
    void set_record_order(RecordFile& f, const Argument& a, const std::uint32_t* tie);
    void set_key_order(RecordFile& f, int key, const Argument& a, const std::uint32_t* tie);
    // The file named by the statement before, when file names it again.
    RecordFile* named_last(frame::SymbolId file) const {
        return last_.file && file == last_.id && last_.key < 0 && last_.table == rt_.table_for(file) ? last_.file
                                                                                                    : nullptr;
    }
    // NEXT (kForward) and PREVIOUS: most steps of a scan in record order
    // (step_held, -1 where it does not apply and nothing has changed), else step.
    template <bool kForward>
    int step_held(frame::SymbolId file);
    template <bool kForward>
    int step(frame::SymbolId file);
    // A step on a file SET in key order, from the place old.
    int step_in_key_order(RecordFile& f, bool forward, std::uint32_t old, const char* context);
    // A scan in key order has come to a leaf: the slots of its records and
    // the leaf it goes on to are asked for ahead (read where they are not in memory).
    void read_leaf_soon(RecordFile& f, KeyFile& kf, std::uint32_t leaf, bool forward);
    std::int32_t end_flag(frame::SymbolId file, std::uint8_t flag, const char* context);

    // changes (record_changes.cpp)
    bool current_for_change(RecordFile& f, std::uint8_t op);
    // How a change of the SET key's tree moves the file's place in it.
    KeyCursor* cursor_for(RecordFile& f, int key, KeyCursor& cursor);
    void apply_cursor(RecordFile& f, int key, const KeyCursor& cursor);
    void update_ends(RecordFile& f);
    // The key values of the record in memory, into new_values, and which
    // keys change (every key for a new record); false, with error 31, when a
    // changed unique key's value is in its key file already.
    bool new_key_values(RecordFile& f, bool new_record, const char* context);
    // Each changed key of record n: the saved value's entry removed (unless
    // the record is new), the new value's entry added, the new value saved.
    void move_key_entries(RecordFile& f, std::uint32_t n, bool new_record, const char* context);

    frame::Runtime& rt_;
    FileIo io_;
    OpenFileTable open_files_;
    std::map<const std::uint8_t*, RecordFile> files_;
    // The symbol named last and what it named, while the same table is in
    // force (statements come in runs on one file). The files live as long as
    // the engine, so a remembered one stays valid.
    struct LastSymbol {
        frame::SymbolId id = frame::kNoSymbol;
        const frame::DescriptorTable* table = nullptr;
        RecordFile* file = nullptr;
        int key = -1;
    };
    LastSymbol last_;
    void remember(frame::SymbolId id, RecordFile& f, int key);
};

}  // namespace velmora::files
