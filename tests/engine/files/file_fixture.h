/*
 * Builds a complete engine around declared files and lets a test disturb or watch its disk
 * traffic. Harness turns each FileDeclaration into record bytes, control blocks and symbols in the
 * global table, loads that into a Runtime and puts a FileEngine on top. The engine's file calls
 * pass through FaultyFileSystem, which counts, fails or reports them before or after handing them
 * to the headless machine's files. Tests fill the record with set_text or set_number, call fe with
 * the symbols from at(), and inspect the result with file_bytes or problems(), which bypass the
 * fault layer.
 */
#pragma once
// Shared test harness of the file layer: a headless machine in a temporary
// directory, a global table declaring the files under test, and a file
// system that can be told to fail.
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <string>
#include <vector>

#include "app/dictionary/household_files.h"
#include "engine/files/control_blocks.h"
#include "engine/files/file_check.h"
#include "engine/files/file_engine.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/packed_decimal.h"
#include "engine/frame/runtime.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"

namespace velmora::files::testing {

using frame::SymbolId;

// A fresh directory for one test; path ends in '/', for joining names to it.
struct TempDir {
    velmora::testing::TempDir dir;
    // Built from dir, so it has to stay declared after it.
    std::string path = dir.string() + "/";
};

inline std::vector<std::uint8_t> file_bytes(const std::string& path) {
    // Opening at the end makes tellg give the size. A missing file yields an empty vector, the
    // same answer as an empty file.
    std::ifstream in(path, std::ios::binary | std::ios::ate);
    if (!in) return {};
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(in.tellg()));
    in.seekg(0);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bytes;
}
inline void write_bytes(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Replaces the whole file; the stream writes out and closes when the function returns, so the
    // next open sees the new bytes.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// Passes every call to the real file system unless told to fail.
class FaultyFileSystem final : public platform::FileSystem {
public:
    explicit FaultyFileSystem(platform::FileSystem& inner) : inner_(inner) {}

    // The countdowns share one scheme: -1 never fails, 0 fails the next call, 2 lets two calls
    // through and fails the third. After the failure the counter is back at -1.
    int writes_before_failure = -1;  // successful writes left; then the failure below
    int write_error = platform::dos::kWriteFault;
    bool short_write = false;        // the failing write stores half, then reports a full disk
    int reads_before_short = -1;     // successful reads left; then one that gets half
    int writes = 0;
    bool refuse_writers = false;  // opens for writing are denied
    int flushes = 0;
    int create_error = 0;          // every create fails with this DOS error
    std::string error_text = "Input/output error";  // the system's words for an injected failure
    bool failure_asked = false;  // the failure is put to the failure handler first, as an I/O error is
    // Called before every call that changes a file (write, flush, create,
    // remove, rename, set_size): a crash test stops the process there. When it returns
    // true the write stores half its bytes and after_torn is called.
    std::function<bool()> before_change;
    std::function<void()> after_torn;
    // Told after each successful open or create, positioned write and flush.
    std::function<void(const std::string& path, platform::Handle)> on_opened;
    std::function<void(platform::Handle, std::uint64_t at, const void* bytes, std::size_t n)> on_written;
    std::function<void(platform::Handle)> on_flushed;

    int open(const std::string& p, platform::OpenMode m, platform::Handle& h) override {
        // Only the two writing modes are refused, and the inner file system is not asked; an open
        // for reading still succeeds, as with a file the user may not change.
        if (refuse_writers && (m == platform::OpenMode::ReadWrite || m == platform::OpenMode::ReadWriteDenyWrite))
            return platform::dos::kAccessDenied;
        return opened(p, h, inner_.open(p, m, h));
    }
    int create(const std::string& p, platform::Handle& h) override {
        changing_call();
        if (create_error != 0) {
            injected_ = true;
            // last_error answers from write_error, so the code of the create is copied there. It
            // stays in place for later injected write failures.
            write_error = create_error;
            return create_error;
        }
        return opened(p, h, inner_.create(p, h));
    }
    int read(platform::Handle h, void* b, std::size_t n, std::size_t& got) override {
        return faulty_read(n, [&](std::size_t size) { return inner_.read(h, b, size, got); });
    }
    int read_at(platform::Handle h, std::uint64_t at, void* b, std::size_t n, std::size_t& got) override {
        return faulty_read(n, [&](std::size_t size) { return inner_.read_at(h, at, b, size, got); });
    }
    int write(platform::Handle h, const void* b, std::size_t n, std::size_t& written) override {
        return faulty_write(n, written, [&](std::size_t size) { return inner_.write(h, b, size, written); });
    }
    int write_at(platform::Handle h, std::uint64_t at, const void* b, std::size_t n, std::size_t& written) override {
        const int e =
            faulty_write(n, written, [&](std::size_t size) { return inner_.write_at(h, at, b, size, written); });
        // Reports the count really written, and only for positioned writes; a write at the current
        // position goes through write() and is not reported.
        if (e == 0 && on_written) on_written(h, at, b, written);
        return e;
    }
    int seek(platform::Handle h, std::int64_t o, platform::SeekFrom f, std::uint64_t& p) override {
        return inner_.seek(h, o, f, p);
    }
    void map_reads(platform::Handle h, std::uint64_t resident_limit) override { inner_.map_reads(h, resident_limit); }
    void read_through_writes(platform::Handle h, bool on) override { inner_.read_through_writes(h, on); }
    int soon_calls = 0;  // read_soon calls passed on
    void read_soon(platform::Handle h, const std::uint64_t* offsets, std::size_t count, std::size_t size) override {
        ++soon_calls;
        inner_.read_soon(h, offsets, count, size);
    }
    const std::uint8_t* fetch_address(platform::Handle h, std::uint64_t offset, std::uint64_t& bytes) override {
        return inner_.fetch_address(h, offset, bytes);
    }
    int close(platform::Handle h) override { return inner_.close(h); }
    bool skip_flush = false;  // for long runs where durability is not the point
    int flush(platform::Handle h) override {
        changing_call();
        ++flushes;
        // A skipped flush still counts, still calls before_change and still reports success to
        // on_flushed, so only the real flush is left out.
        const int e = skip_flush ? 0 : inner_.flush(h);
        if (e == 0 && on_flushed) on_flushed(h);
        return e;
    }
    int size(platform::Handle h, std::uint64_t& bytes) override { return inner_.size(h, bytes); }
    int set_size(platform::Handle h, std::uint64_t bytes) override {
        changing_call();
        return inner_.set_size(h, bytes);
    }
    int remove(const std::string& p) override {
        changing_call();
        return inner_.remove(p);
    }
    int rename(const std::string& from, const std::string& to) override {
        changing_call();
        return inner_.rename(from, to);
    }
    bool exists(const std::string& p) override { return inner_.exists(p); }
    std::string current_directory() override { return inner_.current_directory(); }
    std::string canonical(const std::string& p) override { return inner_.canonical(p); }
    int last_error() const override {
        // Once a failure has been injected these two keep describing it, even after later calls
        // succeed. short_write takes precedence over write_error and error_text.
        return injected_ ? (short_write ? platform::dos::kDiskFull : write_error) : inner_.last_error();
    }
    std::string last_error_text() const override {
        return injected_ ? std::string(short_write ? "No space left on device" : error_text)
                         : inner_.last_error_text();
    }

private:
    int opened(const std::string& p, platform::Handle h, int e) {
        if (e == 0 && on_opened) on_opened(p, h);
        return e;
    }
    template <typename Read>
    int faulty_read(std::size_t n, Read&& read) {
        if (reads_before_short == 0) {
            reads_before_short = -1;
            // The call itself succeeds with half the bytes: asked for 12, it reads 6. The caller
            // can tell only from the count in got.
            return read(n / 2);
        }
        if (reads_before_short > 0) --reads_before_short;
        return read(n);
    }
    void changing_call() {
        // These calls have no bytes to store in part, so after_torn runs before anything changes.
        // If it returns, the call goes ahead as usual.
        if (before_change && before_change() && after_torn) after_torn();  // nothing to tear: stopped before
    }
    template <typename Write>
    int faulty_write(std::size_t n, std::size_t& written, Write&& write) {
        if (before_change && before_change()) {
            // Half the bytes reach the file before after_torn runs. A test that wants the torn
            // state to remain must stop there, since returning continues with the full write
            // below.
            write(n / 2);
            if (after_torn) after_torn();
        }
        // Counts attempts, including the one that fails; a retry by the failure handler is not
        // counted again.
        ++writes;
        if (writes_before_failure == 0) {
            writes_before_failure = -1;  // one failure; the fatal report's own writes go through
            if (failure_asked && failure_handler_ != nullptr) {
                platform::DeviceFailure failure;
                failure.write = true;
                // A Retry answer performs the full write and leaves injected_ unset, so neither
                // the engine nor last_error sees a failure. Any other answer falls through to the
                // injected error.
                if (failure_handler_->device_failed(failure) == platform::FailureAnswer::Retry) return write(n);
            }
            injected_ = true;
            if (short_write) {  // as a full disk: part of the bytes, then ENOSPC
                // written receives the half count from the inner write, while the returned code is
                // disk full whatever that write answered. The plain failure below stores nothing
                // and reports 0 bytes.
                write(n / 2);
                return platform::dos::kDiskFull;
            }
            written = 0;
            return write_error;
        }
        if (writes_before_failure > 0) --writes_before_failure;
        return write(n);
    }

    // Held by reference: the wrapped file system must outlive this one.
    platform::FileSystem& inner_;
    bool injected_ = false;
};

// One declared file: its symbols and where its record lives.
struct Declared {
    files::FileDeclaration decl;
    SymbolId file = frame::kNoSymbol;
    // The first key declared for the file, or kNoSymbol when it has none; further keys get symbols
    // that are not kept here.
    SymbolId key = frame::kNoSymbol;
    SymbolId record = frame::kNoSymbol;
    // Start of the record in the table's data. A field's address is this plus the offset in its
    // declaration.
    std::uint32_t record_offset = 0;
};

// A field row of a test declaration.
struct Row {
    const char* name;
    std::uint8_t type;
    std::uint16_t length;
    std::uint8_t digits = 0;
    std::uint8_t places = 0;
};
inline Row text(const char* n, std::uint16_t len) { return {n, field_type::kString, len}; }
inline Row decimal(const char* n, std::uint8_t d, std::uint8_t p) {
    // Two digits fit in a byte and the sign takes half of one, rounded up to whole bytes: 7 + 2
    // digits need (9 + 2) / 2 = 5 bytes, and so do 8 digits.
    return {n, field_type::kDecimal, static_cast<std::uint16_t>((d + p + 2) / 2), d, p};
}

inline files::FileDeclaration make_file(const std::string& label, const std::string& prefix, std::vector<Row> rows,
                                        std::vector<int> key_fields,
                                        std::uint8_t key_flags = key_flag::kDuplicates | key_flag::kUpperCase) {
    files::FileDeclaration f;
    f.label = label;
    f.disk_name = label + ".DAT";
    f.prefix = prefix;
    // Fields are packed without gaps in the order given: after a 12-byte text the next field
    // starts at 12, and the final offset is the record length.
    std::uint16_t offset = 0;
    for (const Row& r : rows) {
        files::FieldDeclaration d;
        d.name = prefix + ":" + r.name;
        d.type = r.type;
        d.offset = offset;
        d.length = r.length;
        d.digits = r.digits;
        d.places = r.places;
        offset = static_cast<std::uint16_t>(offset + r.length);
        f.fields.push_back(d);
    }
    f.data_length = offset;
    files::KeyDeclaration k;
    k.name = prefix + ":KEY";
    k.flags = key_flags;
    // Field numbers count from 1, and their order is the order of the components in the key. The
    // length is narrowed to one byte, so a key field may be at most 255 bytes long.
    for (int n : key_fields) {
        const auto& d = f.fields[static_cast<std::size_t>(n - 1)];
        k.components.push_back({d.type, static_cast<std::uint16_t>(n), d.offset, static_cast<std::uint8_t>(d.length)});
    }
    f.keys.push_back(k);
    return f;
}

class Harness {
public:
    // The files live in a fresh temporary directory, or in the one given.
    explicit Harness(std::vector<files::FileDeclaration> decls, std::string directory = "")
        : root(directory.empty() ? dir.path : std::move(directory)) {
        // The members below already exist when this body runs. Every file has to be declared
        // before the load, which moves the program and its table into the runtime.
        frame::Program program;
        frame::DescriptorTable& table = program.new_table("GLOBAL", true);
        frame::TableBuilder b(table);
        b.add({frame::kind::kProgramHeader, 0, 0, 0, 0});
        for (auto& d : decls) declared.push_back(declare(b, std::move(d)));
        rt.load(std::move(program));
    }

    // Members are built in this order and each needs earlier ones: root may copy dir.path, hp
    // works in root, fs wraps hp.files, machine combines hp's devices with fs, and rt and fe stand
    // on that. Reordering them would use objects not yet constructed.
    TempDir dir;
    std::string root;
    platform::HeadlessPlatform hp{root};
    FaultyFileSystem fs{hp.files};
    platform::Platform machine{hp.display, hp.keyboard, hp.clock, fs, hp.printer, hp.console, hp.signals,
                               hp.environment};
    frame::Runtime rt{machine};
    FileEngine fe{rt};
    std::vector<Declared> declared;

    const Declared& at(std::size_t i) const { return declared.at(i); }
    // Points into the live record that the engine reads and fills, not at a copy. number counts
    // from 1.
    std::uint8_t* field(std::size_t file, int number) {
        const Declared& d = declared.at(file);
        return rt.global_table().data_at(d.record_offset + d.decl.fields.at(static_cast<std::size_t>(number - 1)).offset);
    }
    void set_text(std::size_t file, int number, const std::string& value) {
        const auto& f = declared.at(file).decl.fields.at(static_cast<std::size_t>(number - 1));
        std::uint8_t* p = field(file, number);
        // Pads with spaces and cuts what does not fit: "D" in a 12-byte field becomes D and 11
        // spaces, so nothing of the previous value remains.
        for (std::uint16_t i = 0; i < f.length; ++i)
            p[i] = i < value.size() ? static_cast<std::uint8_t>(value[i]) : ' ';
    }
    std::string get_text(std::size_t file, int number) {
        const auto& f = declared.at(file).decl.fields.at(static_cast<std::size_t>(number - 1));
        std::string s(reinterpret_cast<const char*>(field(file, number)), f.length);
        while (!s.empty() && s.back() == ' ') s.pop_back();
        // Trailing spaces are padding here, so a value that ended in spaces comes back without
        // them.
        return s;
    }
    void set_number(std::size_t file, int number, double value) {
        const auto& f = declared.at(file).decl.fields.at(static_cast<std::size_t>(number - 1));
        frame::decimal_from_real(field(file, number), {f.digits, f.places}, value);
    }
    double get_number(std::size_t file, int number) {
        const auto& f = declared.at(file).decl.fields.at(static_cast<std::size_t>(number - 1));
        return frame::decimal_to_real(field(file, number), {f.digits, f.places});
    }

    std::string path(const std::string& name) const { return root + name; }
    // The value travels on the runtime's stack and the symbol only says "top of it". Two calls
    // return the same symbol, so use the result before pushing another number.
    SymbolId number(std::int32_t n) {
        rt.push_long(n);
        return frame::kLongTop;
    }
    int eof(std::size_t file = 0) {
        const int v = fe.EOF_(at(file).file);
        // EOF_ also leaves its answer on the long stack for the program; dropping it keeps the
        // stack level across repeated calls. bof and pointer do the same.
        rt.pop_long();
        return v;
    }
    int bof(std::size_t file = 0) {
        const int v = fe.BOF(at(file).file);
        rt.pop_long();
        return v;
    }
    int pointer(SymbolId id) {
        const int v = fe.POINTER(id);
        rt.pop_long();
        return v;
    }
    // OPEN as the program's start answers it: a key file that must be
    // rebuilt is rebuilt. OPEN's code, or BUILD's after a 46.
    int open_as_at_start(std::size_t file = 0) {
        const int code = fe.OPEN(at(file).file);
        // Only 46 leads to BUILD. Other codes, the read-only warning 67 among them, are returned
        // as they are.
        return code == frame::error::kKeyFileMustBeRebuilt ? fe.BUILD(at(file).file) : code;
    }
    // What the file check finds in a file and its key file on disk; empty
    // when both are sound.
    std::vector<std::string> problems(std::size_t file = 0) {
        const Declared& d = at(file);
        const KeyShape shape = fe.record_file(d.file, "").keys.at(0).shape;
        const std::uint16_t length = d.decl.data_length;
        // Builds the expected key value from the record with the engine's own key routines and
        // answers false when that value is blank.
        const KeyEncoder encode = [&](const std::uint8_t* data, std::uint8_t* out) {
            build_key_value(shape, data, length, rt.national, out);
            return !key_value_is_blank(shape, out, rt.national);
        };
        // Reads through hp.files, so the check neither uses up a pending fault nor moves a
        // counter. The disk name is joined as written, without name resolution, and the key file
        // is taken to be the label with K01.
        return check_record_file(hp.files, d.decl, path(d.decl.disk_name), path(d.decl.label + ".K01"), encode)
            .problems;
    }
    // The fatal error code a call ends with; -1 when it returns.
    int fatal_code(const std::function<void()>& call) {
        try {
            call();
        } catch (const frame::RunEnded&) {
            // The code comes from the runtime's last fatal report, not from the exception's exit
            // code. Exceptions of other types pass through to the test.
            return rt.last_fatal.code;
        }
        return -1;
    }

    // Declares a file in the table b builds (the global one, or a module's).
    Declared declare(frame::TableBuilder& b, files::FileDeclaration decl) {
        Declared s;
        const SymbolId name = b.string_constant(decl.disk_name);
        // The record starts out blank by type: decimals as zero bytes, other fields as spaces.
        std::vector<std::uint8_t> initial(decl.data_length, 0);
        for (const auto& f : decl.fields)
            if (f.type != field_type::kDecimal)
                for (std::uint16_t i = 0; i < f.length; ++i) initial[f.offset + i] = ' ';
        s.record_offset = b.data(initial);
        s.record = b.group(s.record_offset, decl.data_length, static_cast<std::uint16_t>(decl.fields.size()));
        // Kept in declaration order, so a component's field number minus 1 finds its symbol when
        // the keys are built.
        std::vector<SymbolId> fields;
        for (const auto& f : decl.fields) {
            const std::uint32_t at = s.record_offset + f.offset;
            fields.push_back(f.type == field_type::kDecimal
                                 ? b.decimal_variable(at, f.digits, f.places)
                                 : b.string_variable(at, static_cast<std::uint8_t>(f.length)));
        }
        // Descriptors refer to what was added before them: the file names its record, disk name
        // and control block, and each key below names the file and its fields. That fixes the
        // order of these steps.
        const std::uint32_t fcb = b.data(build_file_control_block(decl));
        std::vector<std::uint8_t> file{frame::kind::kFile};
        frame::ByteWriter fw(file);
        fw.u16(static_cast<std::uint16_t>(s.record));
        fw.u16(static_cast<std::uint16_t>(name));
        fw.u32(0xFFFFFFFF);
        fw.offset24(fcb);
        s.file = b.add(file);
        for (const auto& k : decl.keys) {
            const std::uint32_t kcb = b.data(build_key_control_block(k));
            std::vector<std::uint8_t> key{frame::kind::kKey};
            frame::ByteWriter kw(key);
            kw.offset24(kcb);
            kw.u8(1);
            kw.u16(k.length());
            kw.u16(static_cast<std::uint16_t>(s.file));
            kw.u8(static_cast<std::uint8_t>(k.components.size()));
            for (const auto& c : k.components) kw.u16(static_cast<std::uint16_t>(fields.at(c.field_number - 1)));
            const SymbolId id = b.add(key);
            if (s.key == frame::kNoSymbol) s.key = id;
        }
        // Moved only now because the loops above still read decl.
        s.decl = std::move(decl);
        return s;
    }
};

inline files::FileDeclaration household(const std::string& label) {
    for (const auto& f : app::household_files())
        if (f.label == label) return f;
    // An unknown label gives an empty declaration and no error. A match is returned as a copy, so
    // a test can change its attributes or disk name without affecting others.
    return {};
}

}  // namespace velmora::files::testing
