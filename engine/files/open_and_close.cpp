// OPEN and its steps, CREATE and CLOSE.
#include "engine/files/change_guard.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_engine.h"
#include "engine/files/file_names.h"
#include "engine/frame/declaration_kinds.h"

namespace velmora::files {

using frame::Descriptor;
using frame::SymbolId;
namespace err = frame::error;

// Shuts down in a fixed order: buffers, then key files, then the control block, and the data
// handle last. The guard works on f.data, so the data file cannot be closed before its key files
// have settled. A file without a handle still gets its fields reset, and a failing close is fatal
// with the caller's context.
void FileEngine::close_data(RecordFile& f, const char* context) {
    release_buffers(f);
    {
        // Settling the key files is a change a reader must not meet half done.
        const ChangeGuard guard(f.data, ChangeGuard::Settling);
        close_key_files(f);
    }
    Fcb c{f.fcb};
    c.set8(fcb::kOpenState, 0);
    c.set8(fcb::kSetMode, 0);
    c.set32(fcb::kNodeBuffer, 0);
    f.set_key = -1;
    f.keys_deferred = false;  // its key files keep the mark
    if (f.data.has_handle()) {
        // The entry is looked up by handle, so it has to go before close() gives the handle up.
        open_files_.remove(f.data.handle());
        c.set16(fcb::kHandle, 0);
        if (const int e = f.data.close()) {
            rt_.fatal_dos(e, context);
        }
    }
}

// Undoes open_data_handle and nothing more. It serves failures found before kOpenState is set, so
// that field needs no reset here.
void FileEngine::fail_open(RecordFile& f) {
    if (f.data.has_handle()) {
        open_files_.remove(f.data.handle());
        f.data.close();
    }
}

ResolvedName FileEngine::file_name(RecordFile& f) {
    if (f.path_override.empty()) return resolve_data_file_name(declared_name(f), io_.fs().current_directory());
    return {0, f.path_override};
}

void FileEngine::set_file_path(SymbolId file, const std::string& path) {
    RecordFile& f = record_file(file, "ERROR IN OPEN");
    // An empty path removes the override, so file_name goes back to the declared name. A relative
    // path is bound to the directory current now, and a later change of directory does not move
    // it. No separator is added: "/data/" and "A.DAT" give "/data/A.DAT".
    f.path_override = path.empty() || path.front() == '/' ? path : io_.fs().current_directory() + path;
}

int FileEngine::OPEN(SymbolId file) { return open_file(file, operation::kOpen, "ERROR IN OPEN"); }

int FileEngine::open_records(SymbolId file) { return open_file(file, operation::kOpen, "ERROR IN OPEN", false); }

int FileEngine::open_file(SymbolId id, int code, const char* context) { return open_file(id, code, context, true); }

int FileEngine::open_file(SymbolId id, int code, const char* context, bool with_keys) {
    rt_.error_code = 0;
    RecordFile& f = record_file(id, "ERROR IN OPEN");
    // Makes the same failure mild or fatal by operation: kOpen hands the error back in error_code,
    // while another operation stops the program through fatal().
    auto give = [&](int e, const std::string& text) -> int {
        if (code != operation::kOpen) rt_.fatal(e, text);
        rt_.error_code = e;
        return e;
    };
    if (is_open(f)) return give(err::kFileAlreadyOpen, context);
    Descriptor record = rt_.resolve(static_cast<SymbolId>(frame::get16(f.descriptor.bytes + 1)));
    if (!record || record.kind() != frame::kind::kGroup) rt_.fatal(err::kInvalidRecordDeclaration, context);
    const ResolvedName name = file_name(f);
    if (name.error == err::kInvalidFileExtension) rt_.fatal(name.error, context);
    if (name.error != 0) return give(name.error, context);

    bool read_only = false;
    if (const int e = open_data_handle(f, name.path, read_only)) return give(e, context);
    const DataFileHeader header = f.data.read_header();
    // Tested before take_header, so a refused file leaves nothing of its header in f.data, and
    // dropping the handle is enough.
    if (header.attributes & attribute::kForeign) {
        fail_open(f);
        return give(err::kDataFileMismatch, context);
    }
    f.data.take_header(header);
    f.set_key = -1;
    check_descriptors(f, record);
    // BUILD and open_records leave the key files alone, so a data file marked inconsistent can
    // still be opened by them.
    const bool keys = with_keys && code != operation::kBuild;
    if (keys && !f.data.consistent()) {
        // By now check_descriptors has set kNodeBuffer, so the way back is close_data, which
        // clears that field, and not fail_open. The state set here lasts just until close_data
        // puts it back to 0.
        Fcb{f.fcb}.set8(fcb::kOpenState, open_state::kExclusive);
        close_data(f, "ERROR IN CLOSE");
        return give(err::kKeyFileMustBeRebuilt, context);
    }
    int ke = keys ? open_key_files(f, read_only) : 0;
    if (ke == 0 && keys && compare_keys_at_open && !keys_describe_data(f)) ke = err::kKeyFileMustBeRebuilt;
    if (ke != 0) {
        Fcb{f.fcb}.set8(fcb::kOpenState, open_state::kExclusive);
        close_data(f, "ERROR IN CLOSE");
        return give(ke, context);
    }
    Fcb{f.fcb}.set8(fcb::kOpenState, static_cast<std::uint8_t>(open_state::kExclusive | (read_only ? open_state::kReadOnly : 0)));
    if (!read_only) f.data.take_create_attribute(header.attributes);
    // The file stays open in this case, so a caller must not take this error to mean that the open
    // failed.
    if (read_only) rt_.error_code = err::kOpenedReadOnly;
    return rt_.error_code;
}

// Read-write and deny-write, else read-only; registered as open.
int FileEngine::open_data_handle(RecordFile& f, const std::string& path, bool& read_only) {
    const std::string canonical = io_.fs().canonical(path);
    // The canonical path makes two spellings of one file meet. The test comes before the open, so
    // there is no handle to undo when it fails.
    if (open_files_.contains(canonical)) return err::kFileAlreadyOpen;
    if (const int e = f.data.open(path, read_only)) return rt_.dos_failure(e);
    if (mapped_reads) f.data.map_reads(mapped_resident_limit());
    open_files_.add({f.data.handle(), path, canonical, f.symbol, OpenFileKind::Data});
    return 0;
}

// The record's length, the field descriptors' presence and each key's
// descriptor against the declaration.
void FileEngine::check_descriptors(RecordFile& f, const Descriptor& record) {
    Fcb c{f.fcb};
    const std::string& path = f.data.path();
    // The declared length counts the data alone, while a slot on disk also carries the prefix, so
    // the prefix is added before the two are compared.
    if (frame::get16(record.bytes + 4) + kRecordPrefixBytes != c.record_length()) {
        fail_open(f);
        rt_.fatal(err::kInvalidRecordDeclaration, path);
    }
    const std::uint32_t fields = kFieldDescriptorBytes * c.u16(fcb::kFieldCount);
    std::vector<std::uint8_t> descriptors(fields);
    // The field descriptors are read to prove that the file is long enough to hold them; their
    // contents are not compared.
    if (f.data.read_at(kHeaderBytes, descriptors.data(), fields) < fields)
        rt_.fatal(err::kInvalidRecordDeclaration, path);

    // Key descriptors follow the field descriptors and vary in length. With d[0] = 2 the next one
    // starts kKeyDescriptorBytes + 2 * kKeyComponentBytes further on, so an index has to be read
    // past as well, though it is not compared.
    std::uint64_t at = kHeaderBytes + fields;
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        k.path = key_file_path(path, static_cast<unsigned>(i + 1));
        std::uint8_t d[kKeyDescriptorBytes];
        if (f.data.read_at(at, d, sizeof d) < sizeof d) rt_.fatal(err::kInvalidKeyFile, k.path);
        const std::uint32_t components = kKeyComponentBytes * d[0];
        std::vector<std::uint8_t> rest(components);
        if (f.data.read_at(at + sizeof d, rest.data(), components) < components)
            rt_.fatal(err::kInvalidKeyFile, k.path);
        const std::uint8_t* decl = f.fcb + k.descriptor_at;
        constexpr std::uint8_t kCompared = key_flag::kDuplicates | key_flag::kUpperCase | key_flag::kIndexBlanks;
        // Byte 18 must match as a whole, byte 17 just in the bits of kCompared: the XOR leaves the
        // bits that differ and the mask drops those that do not matter here.
        if (!k.index && (d[18] != decl[18] || ((d[17] ^ decl[17]) & kCompared) != 0))
            rt_.fatal(err::kInvalidKeyDeclaration, k.path);
        at += sizeof d + components;
    }
    f.node_buffer.fill(0);
    c.set32(fcb::kNodeBuffer, 1);  // the pointer's stand-in: the file's own 512-byte buffer is there
}

int FileEngine::CREATE(SymbolId id) {
    rt_.error_code = 0;
    RecordFile& f = record_file(id, "ERROR IN CREATE");
    const ResolvedName name = file_name(f);
    if (name.error != 0) return rt_.error_code = name.error;
    Fcb c{f.fcb};
    if ((c.u16(fcb::kAttributes) & attribute::kCreate) == 0) return rt_.error_code = err::kNoCreateAttribute;
    // Tested before the old file is closed or replaced, so an active log stops CREATE with the
    // data still as it was.
    if (io_.fs().exists(with_extension(name.path, "LOG"))) rt_.fatal(err::kLogoutActive, "ERROR IN CREATE");
    if (is_open(f)) close_data(f, "ERROR IN CLOSE");

    if (const int e = f.data.create(name.path)) return rt_.error_code = rt_.dos_failure(e);
    if (mapped_reads) f.data.map_reads(mapped_resident_limit());
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        const KeyState& k = f.keys[i];
        // No file is made for an index here, but the index still uses up its number: with a key,
        // an index and a key, the files made are numbers 1 and 3.
        if (k.index) continue;
        const std::string key_path = key_file_path(f.data.path(), static_cast<unsigned>(i + 1));
        if (const int e = KeyFile::create(io_, key_path, k.shape.flags,
                                          static_cast<std::uint8_t>(k.shape.components.size()), k.shape.length)) {
            rt_.last_dos_error = e;
            rt_.fatal(err::kInvalidFilename, "ERROR IN CREATE");
        }
    }
    // This handle was not entered in open_files_, so it is closed directly. open_file then opens
    // the new file like an existing one, with registration, descriptor checks and key files.
    f.data.close();
    return open_file(id, operation::kOpen, "ERROR IN OPEN");
}

int FileEngine::CLOSE(SymbolId id) {
    rt_.error_code = 0;
    RecordFile& f = record_file(id, "ERROR IN CLOSE");
    if (!is_open(f)) return rt_.error_code = err::kFileNotOpen;
    close_data(f, "ERROR IN CLOSE");
    return 0;
}

}  // namespace velmora::files
