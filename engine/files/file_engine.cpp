#include "engine/files/file_engine.h"

#include <cstdlib>
#include <cstring>

#include "engine/files/change_guard.h"
#include "engine/files/change_stamp.h"
#include "engine/files/control_blocks.h"
#include "engine/files/data_header.h"
#include "engine/files/fcb_fields.h"
#include "engine/files/file_names.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/object_reference.h"
#include "engine/frame/packed_decimal.h"

namespace velmora::files {

using frame::Descriptor;
using frame::SymbolId;
namespace err = frame::error;

namespace {
constexpr std::uint8_t kOpenExclusive = 1;
constexpr std::uint8_t kOpenReadOnly = 0x80;

std::uint32_t key_descriptor_size(const std::uint8_t* d) { return kKeyDescriptorBytes + kKeyComponentBytes * d[0]; }
}  // namespace

void FileEngine::initialise() {}

FileEngine::~FileEngine() {
    for (auto& [fcb, f] : files_) {
        for (auto& k : f.keys)
            if (k.file) k.file->close();
        f.data.close();
    }
}

std::vector<frame::OpenFileEntry> FileEngine::open_files() const {
    std::vector<frame::OpenFileEntry> out;
    for (const auto& e : open_files_.entries()) {
        frame::OpenFileEntry o;
        o.handle = e.handle;
        o.name = e.path;
        switch (e.kind) {
            case OpenFileKind::Data: {
                o.type = "FILE";
                o.flags = "O  ";
                for (const auto& [fcb, f] : files_)
                    if (f.data.handle() == e.handle && (fcb[fcb::kOpenState] & kOpenReadOnly)) o.flags = "O R";
                break;
            }
            case OpenFileKind::Key: o.type = "KEY"; break;
            case OpenFileKind::Output: o.type = "RPT"; break;
        }
        out.push_back(std::move(o));
    }
    return out;
}

void FileEngine::close_all() {
    std::vector<RecordFile*> open;
    for (const auto& e : open_files_.entries())
        if (e.kind == OpenFileKind::Data)
            for (auto& [fcb, f] : files_)
                if (f.data.handle() == e.handle && is_open(f)) open.push_back(&f);
    for (RecordFile* f : open) close_data(*f, "ERROR IN CLOSE");
}

// --- symbols and arguments

Descriptor FileEngine::resolve_symbol(SymbolId id) { return frame::resolve_object(rt_, id); }

void FileEngine::remember(SymbolId id, RecordFile& f, int key) {
    // A reference parameter names another object after each call: never remembered.
    const Descriptor named = rt_.resolve(id);
    last_ = named && named.kind() != frame::kind::kReferenceParameter
                ? LastSymbol{id, rt_.table_for(id), &f, key}
                : LastSymbol{};
}

RecordFile& FileEngine::record_file(SymbolId id, const char* context) {
    if (last_.file && id == last_.id && last_.key < 0 && last_.table == rt_.table_for(id)) return *last_.file;
    Descriptor d = resolve_symbol(id);
    if (!d || d.kind() != frame::kind::kFile) rt_.fatal(err::kInvalidRecordDeclaration, context);
    std::uint8_t* fcb = d.data_address(9);
    auto [it, inserted] = files_.try_emplace(fcb, rt_, io_, fcb, automatic_caches);
    RecordFile& f = it->second;
    if (inserted) {
        f.symbol = d.id();
        f.descriptor = d;
        attach(f);
    }
    remember(id, f, -1);
    return f;
}

void FileEngine::attach(RecordFile& f) {
    Fcb c{f.fcb};
    // The KEY and index declarations of this file, in declaration order.
    std::vector<Descriptor> key_symbols;
    frame::DescriptorTable& table = *f.descriptor.table;
    for (std::uint32_t at = 0; at < table.entries.size();) {
        std::uint8_t* e = table.entry(static_cast<std::uint16_t>(at));
        const std::uint32_t size = frame::entry_size(e);
        if (size == 0) break;
        if ((e[0] == frame::kind::kKey || e[0] == frame::kind::kIndex) && at + 10 <= table.entries.size()) {
            Descriptor owner = rt_.resolve(static_cast<SymbolId>(frame::get16(e + 7)));
            if (owner.bytes == f.descriptor.bytes) key_symbols.push_back(Descriptor{e, &table, static_cast<std::uint16_t>(at)});
        }
        at += size;
    }

    std::uint32_t at = fcb::kDescriptorTables + kFieldDescriptorBytes * c.u16(fcb::kFieldCount);
    const std::uint8_t keys = c.u8(fcb::kKeyCount);
    for (std::uint8_t i = 0; i < keys; ++i) {
        const std::uint8_t* d = f.fcb + at;
        KeyState k;
        k.descriptor_at = at;
        k.shape.flags = d[17];
        k.shape.length = d[18];
        k.index = (d[17] & 0x0F) == key_flag::kIndex;
        const Descriptor* sym = i < key_symbols.size() ? &key_symbols[i] : nullptr;
        if (sym != nullptr) {
            k.symbol = sym->id();
            k.kcb = sym->data_address(1);
        }
        for (std::uint8_t j = 0; j < d[0]; ++j) {
            const std::uint8_t* comp = d + kKeyDescriptorBytes + kKeyComponentBytes * j;
            std::uint8_t symbol_kind = 0;
            if (sym != nullptr && j < sym->bytes[9]) {
                Descriptor field = rt_.resolve(static_cast<SymbolId>(frame::get16(sym->bytes + 10 + 2 * j)));
                if (field) symbol_kind = field.kind();
            }
            k.shape.components.push_back(
                KeyComponent{encoding_for(comp[0], symbol_kind), frame::get16(comp + 3), comp[5]});
        }
        k.saved.assign(k.shape.length, 0);
        k.entry_value.assign(k.shape.length, 0);
        f.keys.push_back(std::move(k));
        at += key_descriptor_size(d);
    }
}

FileEngine::Target FileEngine::target(SymbolId id, const char* context, bool keys_allowed) {
    if (last_.file && id == last_.id && (keys_allowed || last_.key < 0) && last_.table == rt_.table_for(id))
        return {last_.file, last_.key};
    Descriptor d = resolve_symbol(id);
    if (d && d.kind() == frame::kind::kFile) return {&record_file(id, context), -1};
    if (keys_allowed && d && (d.kind() == frame::kind::kKey || d.kind() == frame::kind::kIndex)) {
        const SymbolId file_id = static_cast<SymbolId>(frame::get16(d.bytes + 7));
        RecordFile& f = record_file(file_id, context);
        for (std::size_t i = 0; i < f.keys.size(); ++i)
            if (f.keys[i].kcb == d.data_address(1)) {
                remember(id, f, static_cast<int>(i));
                return {&f, static_cast<int>(i)};
            }
        rt_.fatal(err::kInvalidRecordDeclaration, context);
    }
    rt_.fatal(err::kInvalidRecordDeclaration, context);
}

FileEngine::Argument FileEngine::argument(RecordFile& f, SymbolId id, bool keys_allowed) {
    if (id == frame::kNoSymbol) return {};
    const bool reserved = id < 0 && id >= frame::kReferenceTop;  // the stack tops, not descriptors
    Descriptor d = reserved ? Descriptor{} : resolve_symbol(id);
    if (keys_allowed && d && (d.kind() == frame::kind::kKey || d.kind() == frame::kind::kIndex)) {
        for (std::size_t i = 0; i < f.keys.size(); ++i)
            if (f.keys[i].kcb == d.data_address(1)) return {Argument::Key, static_cast<int>(i), 0};
        rt_.fatal(err::kKeyFileMismatch, "");
    }
    return {Argument::Number, -1, read_number(id)};
}

std::int64_t FileEngine::read_number(SymbolId id) {
    namespace k = frame::kind;
    if (id == frame::kNoSymbol) return 0;
    if (id == frame::kLongTop) return rt_.pop_long();
    if (id == frame::kRealTop) return static_cast<std::int64_t>(rt_.pop_real());
    Descriptor d = resolve_symbol(id);
    if (!d) rt_.fatal(err::kNotReadable, "");
    double real = 0;
    switch (d.kind()) {
        case k::kByteConstant: return d.bytes[1];
        case k::kShortConstant: return static_cast<std::int16_t>(frame::get16(d.bytes + 1));
        case k::kLongConstant: return static_cast<std::int32_t>(frame::get32(d.bytes + 1));
        case k::kRealConstant:
        case k::kRealConstant2: std::memcpy(&real, d.bytes + 1, 8); return static_cast<std::int64_t>(real);
        case k::kByteVariable: return *d.data_address();
        case k::kShortVariable: return static_cast<std::int16_t>(frame::get16(d.data_address()));
        case k::kLongVariable: return static_cast<std::int32_t>(frame::get32(d.data_address()));
        case k::kRealVariable: std::memcpy(&real, d.data_address(), 8); return static_cast<std::int64_t>(real);
        case k::kDecimalVariable:
            return static_cast<std::int64_t>(frame::decimal_to_real(d.data_address(), {d.bytes[4], d.bytes[5]}));
        case k::kStringVariable: {
            const std::string text(reinterpret_cast<const char*>(d.data_address()), d.bytes[4]);
            return std::strtoll(text.c_str(), nullptr, 10);
        }
        default: rt_.fatal(err::kNotReadable, "");
    }
}

std::string FileEngine::declared_name(RecordFile& f) {
    Descriptor n = rt_.resolve(static_cast<SymbolId>(frame::get16(f.descriptor.bytes + 3)));
    if (!n) return "";
    if (n.kind() == frame::kind::kStringConstant) return std::string(reinterpret_cast<const char*>(n.bytes + 2), n.bytes[1]);
    if (n.kind() == frame::kind::kStringVariable)
        return std::string(reinterpret_cast<const char*>(n.data_address()), n.bytes[4]);
    return "";
}

// --- the data file

bool FileEngine::is_open(const RecordFile& f) const { return (f.fcb[fcb::kOpenState] & 0x7F) != 0; }

std::uint8_t* FileEngine::record_memory(RecordFile& f) {
    Descriptor r = rt_.resolve(static_cast<SymbolId>(frame::get16(f.descriptor.bytes + 1)));
    return r.data_address(1);
}

std::uint16_t FileEngine::data_length(RecordFile& f) {
    return static_cast<std::uint16_t>(Fcb{f.fcb}.record_length() - kRecordPrefixBytes);
}

void FileEngine::ensure_open(RecordFile& f, int code, const char* context) {
    if (!is_open(f)) open_file(f.symbol, code, context);
}

void FileEngine::close_data(RecordFile& f, const char* context) {
    release_buffers(f);
    {
        // Settling the key files is a change a reader must not meet half done.
        const ChangeGuard guard(io_.fs(), f.data.handle());
        close_key_files(f);
    }
    Fcb c{f.fcb};
    c.set8(fcb::kOpenState, 0);
    c.set8(fcb::kSetMode, 0);
    c.set32(fcb::kNodeBuffer, 0);
    f.set_key = -1;
    if (f.data.has_handle()) {
        open_files_.remove(f.data.handle());
        c.set16(fcb::kHandle, 0);
        if (const int e = f.data.close()) {
            rt_.fatal_dos(e, context);
        }
    }
}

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
    f.path_override = path.empty() || path.front() == '/' ? path : io_.fs().current_directory() + path;
}

int FileEngine::OPEN(SymbolId file) { return open_file(file, operation::kOpen, "ERROR IN OPEN"); }

int FileEngine::open_records(SymbolId file) { return open_file(file, operation::kOpen, "ERROR IN OPEN", false); }

int FileEngine::open_file(SymbolId id, int code, const char* context) { return open_file(id, code, context, true); }

int FileEngine::open_file(SymbolId id, int code, const char* context, bool with_keys) {
    rt_.error_code = 0;
    RecordFile& f = record_file(id, "ERROR IN OPEN");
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
    if (header.attributes & attribute::kForeign) {
        fail_open(f);
        return give(err::kDataFileMismatch, context);
    }
    f.data.take_header(header);
    f.set_key = -1;
    check_descriptors(f, record);
    const bool keys = with_keys && code != operation::kBuild;
    if (keys && !f.data.consistent()) {
        Fcb{f.fcb}.set8(fcb::kOpenState, kOpenExclusive);
        close_data(f, "ERROR IN CLOSE");
        return give(err::kKeyFileMustBeRebuilt, context);
    }
    int ke = keys ? open_key_files(f, read_only) : 0;
    if (ke == 0 && keys && compare_keys_at_open && !keys_describe_data(f)) ke = err::kKeyFileMustBeRebuilt;
    if (ke != 0) {
        Fcb{f.fcb}.set8(fcb::kOpenState, kOpenExclusive);
        close_data(f, "ERROR IN CLOSE");
        return give(ke, context);
    }
    Fcb{f.fcb}.set8(fcb::kOpenState, static_cast<std::uint8_t>(kOpenExclusive | (read_only ? kOpenReadOnly : 0)));
    if (!read_only) f.data.take_create_attribute(header.attributes);
    if (read_only) rt_.error_code = err::kOpenedReadOnly;
    return rt_.error_code;
}

// Read-write and deny-write, else read-only; registered as open.
int FileEngine::open_data_handle(RecordFile& f, const std::string& path, bool& read_only) {
    const std::string canonical = io_.fs().canonical(path);
    if (open_files_.contains(canonical)) return err::kFileAlreadyOpen;
    if (const int e = f.data.open(path, read_only)) return rt_.dos_failure(e);
    open_files_.add({f.data.handle(), path, canonical, f.symbol, OpenFileKind::Data});
    return 0;
}

// The record's length, the field descriptors' presence and each key's
// descriptor against the declaration.
void FileEngine::check_descriptors(RecordFile& f, const Descriptor& record) {
    Fcb c{f.fcb};
    const std::string& path = f.data.path();
    if (frame::get16(record.bytes + 4) + kRecordPrefixBytes != c.record_length()) {
        fail_open(f);
        rt_.fatal(err::kInvalidRecordDeclaration, path);
    }
    const std::uint32_t fields = kFieldDescriptorBytes * c.u16(fcb::kFieldCount);
    std::vector<std::uint8_t> descriptors(fields);
    if (f.data.read_at(kHeaderBytes, descriptors.data(), fields) < fields)
        rt_.fatal(err::kInvalidRecordDeclaration, path);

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
    if (io_.fs().exists(with_extension(name.path, "LOG"))) rt_.fatal(err::kLogoutActive, "ERROR IN CREATE");
    if (is_open(f)) close_data(f, "ERROR IN CLOSE");

    if (const int e = f.data.create(name.path)) return rt_.error_code = rt_.dos_failure(e);
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        const KeyState& k = f.keys[i];
        if (k.index) continue;
        const std::string key_path = key_file_path(f.data.path(), static_cast<unsigned>(i + 1));
        if (const int e = KeyFile::create(io_, key_path, k.shape.flags,
                                          static_cast<std::uint8_t>(k.shape.components.size()), k.shape.length)) {
            rt_.last_dos_error = e;
            rt_.fatal(err::kInvalidFilename, "ERROR IN CREATE");
        }
    }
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

// --- key files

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
            const std::string canonical = io_.fs().canonical(k.path);
            if (open_files_.contains(canonical)) {
                k.file->close();
                e = err::kFileAlreadyOpen;
            } else {
                open_files_.add({k.file->handle(), k.path, canonical, k.symbol, OpenFileKind::Key});
            }
        }
        if (e != 0) {
            k.file.reset();
            close_key_files(f);
            return e;
        }
        sync_kcb(f, static_cast<int>(i));
    }
    return 0;
}

void FileEngine::close_key_files(RecordFile& f) {
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (!k.file) continue;
        if (k.file->is_open()) open_files_.remove(k.file->handle());
        const int e = k.file->close();
        k.file.reset();
        sync_kcb(f, static_cast<int>(i));
        if (e != 0) {
            rt_.fatal_dos(e, "ERROR IN CLOSE");
        }
    }
}

void FileEngine::mark_keys_changing(RecordFile& f) {
    for (auto& k : f.keys)
        if (k.file) k.file->begin_change();
}

KeyFile& FileEngine::key_file(RecordFile& f, int key, const char* context) {
    KeyState& k = f.keys.at(static_cast<std::size_t>(key));
    if (!k.file || !k.file->is_open()) rt_.fatal(err::kFileNotOpen, context);
    return *k.file;
}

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

std::vector<std::uint8_t> FileEngine::key_value(RecordFile& f, int key) {
    std::vector<std::uint8_t> v;
    build_key(f, key, v);
    return v;
}

void FileEngine::build_key(RecordFile& f, int key, std::vector<std::uint8_t>& out) {
    out.resize(f.keys[static_cast<std::size_t>(key)].shape.length);
    encode_key(f, key, record_memory(f), out.data());
}

void FileEngine::encode_key(RecordFile& f, int key, const std::uint8_t* data, std::uint8_t* out) {
    KeyState& k = f.keys[static_cast<std::size_t>(key)];
    const std::uint16_t length = data_length(f);
    if (!k.encoder || k.encoder_length != length) {
        k.encoder = std::make_unique<CompiledKey>(k.shape, length, rt_.national);
        k.encoder_length = length;
    }
    k.encoder->encode(data, out);
}

void FileEngine::settle_saved_keys(RecordFile& f) {
    if (!f.saved_pending) return;
    f.saved_pending = false;
    for (std::size_t i = 0; i < f.keys.size(); ++i) {
        KeyState& k = f.keys[i];
        if (k.index) continue;
        k.saved.resize(k.shape.length);
        encode_key(f, static_cast<int>(i), f.read_data.data(), k.saved.data());
    }
}

bool FileEngine::indexed(const KeyState& k, const std::vector<std::uint8_t>& value) const {
    if (k.shape.flags & key_flag::kIndexBlanks) return true;
    return !key_value_is_blank(k.shape, value.data(), rt_.national);
}

}  // namespace velmora::files
