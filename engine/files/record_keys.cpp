// A record file's key files under its statements: opened and closed with
// the data file, marked before a change, mirrored in the key control blocks;
// the key values of records.
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"

namespace velmora::files {

namespace err = frame::error;

// All or nothing: returns 0 with every key file open and registered, or the first error after
// closing those opened before it. Keys that are indexes have no file to open.
int FileEngine::open_key_files(RecordFile& f, bool read_only) {
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (k.index) continue;
        k.file = std::make_unique<KeyFile>(rt_, io_, k.path, k.shape.length);
        k.file->use_recent_nodes(automatic_caches, recent_node_limit);
        k.file->set_flush(Fcb{f.fcb}.has(position::kFlushAfterChange));
        const std::uint8_t declared = f.fcb[k.descriptor_at + 17];
        int e = k.file->open(read_only, declared);
        if (e == 0) {
            if (mapped_reads) k.file->map_reads(mapped_resident_limit());
            // The canonical path is compared, so that two spellings of one file count as the same
            // file.
            const std::string canonical = io_.fs().canonical(k.path);
            if (open_files_.contains(canonical)) {
                k.file->close();
                e = err::kFileAlreadyOpen;
            } else {
                open_files_.add({k.file->handle(), k.path, canonical, k.symbol, OpenFileKind::Key});
            }
        }
        if (e != 0) {
            // This key's file was never registered in open_files_. Resetting it first makes
            // close_key_files pass over it and close only the keys opened earlier.
            k.file.reset();
            close_key_files(f);
            return e;
        }
        sync_kcb(f, static_cast<int>(i));
    }
    return 0;
}

// Closes whatever is open and passes over keys without a file, so it also serves a half-finished
// open and a repeated call.
void FileEngine::close_key_files(RecordFile& f) {
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (!k.file) continue;
        // The registry knows the file by its handle, so the entry is removed before the close
        // gives the handle up.
        if (k.file->is_open()) open_files_.remove(k.file->handle());
        const int e = k.file->close();
        k.file.reset();
        sync_kcb(f, static_cast<int>(i));
        // The error is raised only after the file object is gone and the control block shows the
        // key as closed.
        if (e != 0) {
            rt_.fatal_dos(e, "ERROR IN CLOSE");
        }
    }
}

// Keys without a KeyFile, indexes among them, are passed over.
void FileEngine::mark_keys_changing(RecordFile& f) {
    for (auto& k : f.keys)
        if (k.file) k.file->begin_change();
}

// The reference holds until close_key_files resets the file. The return relies on fatal not coming
// back, as the pointer may be null.
KeyFile& FileEngine::key_file(RecordFile& f, int key, const char* context) {
    KeyState& k = f.keys.at(static_cast<std::size_t>(key));
    if (!k.file || !k.file->is_open()) rt_.fatal(err::kFileNotOpen, context);
    return *k.file;
}

// Copies the key file's header into the program's key control block, so it has to be called after
// each open, close or tree change; a key without a control block needs nothing. For a closed file
// only the handle and the open byte are cleared, and the other fields keep their last values.
void FileEngine::sync_kcb(RecordFile& f, int key) {
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    if (k.kcb == nullptr) return;
    std::uint8_t* b = k.kcb;
    const bool open = k.file && k.file->is_open();
    if (!open) {
        frame::put16(b + kcb::kHandle, 0);
        b[kcb::kOpen] = 0;
        return;
    }
    const KeyHeader& h = k.file->header();
    // The field is 16 bits wide, so only the low 16 bits of the handle are kept.
    frame::put16(b + kcb::kHandle, static_cast<std::uint16_t>(k.file->handle()));
    b[kcb::kOpen] = 1;
    b[kcb::kFileFlags] = h.flags;
    b[kcb::kNodeCapacity] = h.capacity;
    frame::put16(b + kcb::kDepth, h.depth);
    frame::put32(b + kcb::kRoot, h.root);
    frame::put32(b + kcb::kEntryCount, h.entries);
    frame::put32(b + kcb::kNodeCount, h.nodes);
    frame::put32(b + kcb::kLastEntryRecord, h.last_record);
    frame::put32(b + kcb::kFirstEntryRecord, h.first_record);
    frame::put32(b + kcb::kLastLeaf, h.last_leaf);
    frame::put32(b + kcb::kInsertionHint, k.file->insertion_hint());
    // The buffer fields name the key (its index in the file + 1): its buffers live in KeyState.
    frame::put32(b + kcb::kRootBuffer, static_cast<std::uint32_t>(key + 1));
    frame::put32(b + kcb::kSavedKey, static_cast<std::uint32_t>(key + 1));
    frame::put32(b + kcb::kEntryBuffer, static_cast<std::uint32_t>(key + 1));
}

// The value is built in the key's own sought buffer, so the next call for the same key overwrites
// what the returned reference shows.
const std::vector<std::uint8_t>& FileEngine::key_value(RecordFile& f, int key) {
    std::vector<std::uint8_t>& v = f.keys[static_cast<std::size_t>(key)].sought;
    build_key(f, key, v);
    return v;
}

// Returns false when the value is blank; out is filled to the key's length either way.
bool FileEngine::build_key(RecordFile& f, int key, std::vector<std::uint8_t>& out) {
    out.resize(f.keys[static_cast<std::size_t>(key)].shape.length);
    return encode_key(f, key, record_memory(f), out.data());
}

bool FileEngine::encode_key(RecordFile& f, int key, const std::uint8_t* data, std::uint8_t* out) {
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    const std::uint16_t length = data_length(f);
    // An encoder is compiled for one data length. It is kept between calls and rebuilt only when
    // the record's length has changed.
    if (!k.encoder || k.encoder_length != length) {
        k.encoder = std::make_unique<CompiledKey>(k.shape, length, rt_.national);
        k.encoder_length = length;
    }
    return k.encoder->encode(data, out);
}

// Reads put off the encoding of the saved values until a statement needs them. They are then built
// from the taken slot, past its prefix, and not from the record memory, which may hold new data by
// now. Clearing the flag makes a second call do nothing.
void FileEngine::settle_saved_keys(RecordFile& f) {
    if (!f.saved_pending) return;
    f.saved_pending = false;
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (k.index) continue;
        k.saved.resize(k.shape.length);
        encode_key(f, static_cast<int>(i), f.data.taken() + kRecordPrefixBytes, k.saved.data());
    }
}

// The same rule new_key_values applies to new_entered, so an entry is looked for on removal
// exactly when one was made.
bool FileEngine::indexed(const KeyState& k, const std::vector<std::uint8_t>& value) const {
    if (k.shape.flags & key_flag::kIndexBlanks) return true;
    return !key_value_is_blank(k.shape, value.data(), rt_.national);
}

}  // namespace velmora::files
