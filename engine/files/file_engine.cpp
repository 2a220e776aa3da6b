// The file layer's engine: its record files found from their symbols, the
// table of open files, and the arguments statements are given.
#include "engine/files/file_engine.h"

#include <cstdlib>
#include <cstring>

#include "engine/files/control_blocks.h"
#include "engine/files/fcb_fields.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/object_reference.h"
#include "engine/frame/packed_decimal.h"

namespace velmora::files {

using frame::Descriptor;
using frame::SymbolId;
namespace err = frame::error;

void FileEngine::initialise() {}

// Closes the handles directly and not through close_data, which close_all uses. A key may have no
// file object, hence the test.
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
                // The read-only bit lies in the file's control block, so the record file is found
                // again by its handle.
                for (const auto& [fcb, f] : files_)
                    if (f.data.handle() == e.handle && (fcb[fcb::kOpenState] & open_state::kReadOnly)) o.flags = "O R";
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
    // Gathered first and closed afterwards, so that the loop over entries() does not depend on
    // what close_data does to that table.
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
    // In the other cases last_ is cleared and not left alone, so the shortcut in target cannot
    // match an earlier symbol. The table is kept with the id because the same id counts only while
    // it belongs to the same table.
    last_ = named && named.kind() != frame::kind::kReferenceParameter
                ? LastSymbol{id, rt_.table_for(id), &f, key}
                : LastSymbol{};
}

// Relies on rt_.fatal not returning, since the descriptor is used right after the test.
RecordFile& FileEngine::find_record_file(SymbolId id, const char* context) {
    Descriptor d = resolve_symbol(id);
    if (!d || d.kind() != frame::kind::kFile) rt_.fatal(err::kInvalidRecordDeclaration, context);
    std::uint8_t* fcb = d.data_address(9);
    // Keyed by the control block's address, so different symbols that resolve to the same block
    // share one RecordFile, and attach runs only for a new one.
    auto [it, inserted] = files_.try_emplace(fcb, rt_, io_, fcb, automatic_caches);
    RecordFile& f = it->second;
    if (inserted) {
        // Both must be set before attach, which searches the descriptor's table. The id is the
        // resolved object's own and not the one passed in, which may be a reference parameter.
        f.symbol = d.id();
        f.descriptor = d;
        attach(f);
    }
    remember(id, f, -1);
    return f;
}

// Builds f.keys from the key descriptors in the control block and pairs the first with the first
// KEY or index symbol that names this file, the second with the second, and so on. It appends, so
// it must run once per file.
void FileEngine::attach(RecordFile& f) {
    Fcb c{f.fcb};
    // The KEY and index declarations of this file, in declaration order.
    std::vector<Descriptor> key_symbols;
    frame::DescriptorTable& table = *f.descriptor.table;
    for (std::uint32_t at = 0; at < table.entries.size();) {
        std::uint8_t* e = table.entry(static_cast<std::uint16_t>(at));
        const std::uint32_t size = frame::entry_size(e);
        // Entries differ in size and each tells its own; a size of 0 would keep the loop at the
        // same place.
        if (size == 0) break;
        // The 10 bytes cover the owner's id at 7 and 8 and the component count at 9, which are
        // read here and below.
        if ((e[0] == frame::kind::kKey || e[0] == frame::kind::kIndex) && at + 10 <= table.entries.size()) {
            Descriptor owner = rt_.resolve(static_cast<SymbolId>(frame::get16(e + 7)));
            if (owner.bytes == f.descriptor.bytes) key_symbols.push_back(Descriptor{e, &table, static_cast<std::uint16_t>(at)});
        }
        at += size;
    }

    // The key descriptors follow the field descriptors, so the first one lies behind as many of
    // those as the control block counts.
    std::uint32_t at = fcb::kDescriptorTables + kFieldDescriptorBytes * c.u16(fcb::kFieldCount);
    const std::uint8_t keys = c.u8(fcb::kKeyCount);
    for (std::uint8_t i = 0; i < keys; ++i) {
        const std::uint8_t* d = f.fcb + at;
        KeyState k;
        k.descriptor_at = at;
        k.shape.flags = d[17];
        k.shape.length = d[18];
        k.index = (d[17] & 0x0F) == key_flag::kIndex;
        // With fewer symbols than key descriptors the key is still added, but its symbol and kcb
        // keep their defaults.
        const Descriptor* sym = i < key_symbols.size() ? &key_symbols[i] : nullptr;
        if (sym != nullptr) {
            k.symbol = sym->id();
            k.kcb = sym->data_address(1);
        }
        for (std::uint8_t j = 0; j < d[0]; ++j) {
            const std::uint8_t* comp = d + kKeyDescriptorBytes + kKeyComponentBytes * j;
            std::uint8_t symbol_kind = 0;
            // The symbol lists its fields as 2-byte ids from byte 10, so component 2 is at byte
            // 14. Where there is no such field the kind stays 0 for encoding_for.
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
        // Key descriptors grow with their components, so the next one is found by this one's size
        // and not by a fixed step.
        at += key_descriptor_size(d);
    }
}

// Gives the record file and a key index, -1 for the file itself. A key symbol leads first to its
// owner's id, at byte 7, and then to the key with the same kcb address.
FileEngine::Target FileEngine::target(SymbolId id, const char* context, bool keys_allowed) {
    // The shortcut must not let a remembered key through where only files are allowed; that case
    // goes on to the error at the end.
    if (last_.file && id == last_.id && (keys_allowed || last_.key < 0) && last_.table == rt_.table_for(id))
        return {last_.file, last_.key};
    Descriptor d = resolve_symbol(id);
    if (d && d.kind() == frame::kind::kFile) return {&record_file(id, context), -1};
    if (keys_allowed && d && (d.kind() == frame::kind::kKey || d.kind() == frame::kind::kIndex)) {
        const SymbolId file_id = static_cast<SymbolId>(frame::get16(d.bytes + 7));
        RecordFile& f = record_file(file_id, context);
        for (std::size_t i = 0; i < f.keys.size(); ++i)
            if (f.keys[i].kcb == d.data_address(1)) {
                // Remembered under the key's own id, so the next statement on this key finds it
                // without the search.
                remember(id, f, static_cast<int>(i));
                return {&f, static_cast<int>(i)};
            }
        rt_.fatal(err::kInvalidRecordDeclaration, context);
    }
    rt_.fatal(err::kInvalidRecordDeclaration, context);
}

// A key symbol gives its index within f, and a key of another file is an error. Where keys are not
// allowed, a key symbol goes on to read_number and ends in its default case.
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

// For the two stack tops reading also pops the value, so it must be called once per argument and
// in the order the stack expects.
std::int64_t FileEngine::read_number(SymbolId id) {
    namespace k = frame::kind;
    if (id == frame::kNoSymbol) return 0;
    if (id == frame::kLongTop) return rt_.pop_long();
    // The conversion cuts the fraction off towards zero: 2.9 gives 2 and -2.9 gives -2.
    if (id == frame::kRealTop) return static_cast<std::int64_t>(rt_.pop_real());
    Descriptor d = resolve_symbol(id);
    if (!d) rt_.fatal(err::kNotReadable, "");
    double real = 0;
    switch (d.kind()) {
        // Bytes are unsigned and the wider integers signed: a byte of FF gives 255, a short of FF
        // FF gives -1.
        case k::kByteConstant: return d.bytes[1];
        case k::kShortConstant: return static_cast<std::int16_t>(frame::get16(d.bytes + 1));
        case k::kLongConstant: return static_cast<std::int32_t>(frame::get32(d.bytes + 1));
        case k::kRealConstant:
        // Copied with memcpy because the 8 bytes behind the kind byte need not be aligned for a
        // double.
        case k::kRealConstant2: std::memcpy(&real, d.bytes + 1, 8); return static_cast<std::int64_t>(real);
        case k::kByteVariable: return *d.data_address();
        case k::kShortVariable: return static_cast<std::int16_t>(frame::get16(d.data_address()));
        case k::kLongVariable: return static_cast<std::int32_t>(frame::get32(d.data_address()));
        case k::kRealVariable: std::memcpy(&real, d.data_address(), 8); return static_cast<std::int64_t>(real);
        case k::kDecimalVariable:
            return static_cast<std::int64_t>(frame::decimal_to_real(d.data_address(), {d.bytes[4], d.bytes[5]}));
        case k::kStringVariable: {
            const std::string text(reinterpret_cast<const char*>(d.data_address()), d.bytes[4]);
            // Text is read as far as it is a number: 12AB gives 12, and text that does not begin
            // with one gives 0.
            return std::strtoll(text.c_str(), nullptr, 10);
        }
        default: rt_.fatal(err::kNotReadable, "");
    }
}

std::string FileEngine::declared_name(RecordFile& f) {
    Descriptor n = rt_.resolve(static_cast<SymbolId>(frame::get16(f.descriptor.bytes + 3)));
    if (!n) return "";
    // A constant carries its length in byte 1 and its text from byte 2; a variable has the length
    // in byte 4 and the text at its data address.
    if (n.kind() == frame::kind::kStringConstant) return std::string(reinterpret_cast<const char*>(n.bytes + 2), n.bytes[1]);
    if (n.kind() == frame::kind::kStringVariable)
        return std::string(reinterpret_cast<const char*>(n.data_address()), n.bytes[4]);
    return "";
}

// --- the record file

void FileEngine::ensure_open(RecordFile& f, int code, const char* context) {
    // Opens by the symbol that find_record_file stored.
    if (!is_open(f)) open_file(f.symbol, code, context);
}

}  // namespace velmora::files
