/*
 * Runs the engine with the household's program loaded but no screen or keys, so that tool commands
 * can work on the data files through it. The open functions call the engine inside run, which
 * turns an ended run into an error text from what report_fatal left in hooks_. They then sort the
 * returned code into success, an empty string, or a reason. Reading accepts a read-only open and
 * turns to a snapshot copy when another program holds the file; opening for changes refuses both.
 */
#include "app/tool/tool_session.h"

#include "app/dictionary/household_files.h"
#include "app/tool/memory_setting.h"
#include "app/tool/refusal_text.h"
#include "engine/frame/error_table.h"

namespace velmora::app::tool {

namespace err = frame::error;

namespace {

// The file must be an element of household_files() itself, not a copy, because the index is its
// distance from the first element. symbols relies on dict.files having the same order.
std::size_t index_of(const files::FileDeclaration& f) {
    return static_cast<std::size_t>(&f - household_files().data());
}

bool is_key_file_error(int code) {
    return code == err::kInvalidKeyFile || code == err::kKeyFileMustBeRebuilt || code == err::kKeyFileMismatch;
}

}  // namespace

// The context is copied because run reads it only after the exception has left the engine.
void ToolSession::Hooks::report_fatal(int fatal_code, std::string_view fatal_context) {
    code = fatal_code;
    context = fatal_context;
}

// platform_ is built from members that the class must therefore declare before it. With
// Access::Read the engine gets read_only_, while the error texts below still ask files_; the cast
// gives both choices one type.
ToolSession::ToolSession(const std::string& directory, Access access)
    : directory_(directory),
      quiet_(directory),
      files_(directory),
      read_only_(files_),
      platform_{quiet_.display,
                quiet_.keyboard,
                clock_,
                access == Access::Read ? static_cast<platform::FileSystem&>(read_only_) : files_,
                quiet_.printer,
                quiet_.console,
                quiet_.signals,
                quiet_.environment} {
    engine_ = std::make_unique<Engine>(platform_);
    household_ = std::make_unique<Household>(*engine_);
    frame::Program program = household_->build();
    // The tool's own variable must be added to the global table before load, which takes the
    // program over by move.
    frame::TableBuilder global(program.global());
    record_number_ = global.long_variable(global.data(4));
    engine_->rt.load(std::move(program));
    engine_->rt.screen_hooks = &hooks_;
    // The memory setting the program takes raises the tool's caches the same way.
    platform::ProcessEnvironment environment({});
    if (const std::uint64_t bytes = memory_store_bytes(environment); bytes > 0)
        engine_->rt.memory.set_budget(static_cast<std::size_t>(bytes));
    // No one to ask about a failing disk: it fails at once, as an error.
    files_.set_failure_handler(nullptr);
    quiet_.printer.set_failure_handler(nullptr);
}

const FileSymbols& ToolSession::symbols(const files::FileDeclaration& f) const {
    return household_->dict.files[index_of(f)];
}

std::uint8_t* ToolSession::record(const files::FileDeclaration& f) {
    return engine_->rt.global_table().data_at(symbols(f).record_offset);
}

// Only frame::RunEnded is caught. A variable that f had not yet assigned keeps its earlier value,
// so callers check this result before they trust a code set in f.
bool ToolSession::run(const files::FileDeclaration& file, const std::function<void()>& f, std::string& error) {
    try {
        f();
        return true;
    } catch (const frame::RunEnded&) {
        error = hooks_.code == 0 ? "the engine ended the run" : error_text(file, hooks_.code, hooks_.context);
        // Cleared so that a later end of run without a report is not put down to this error.
        hooks_.code = 0;
        hooks_.context.clear();
        return false;
    }
}

bool ToolSession::run(const std::function<void()>& f, std::string& error) {
    return run(household_files().front(), f, error);
}

std::string ToolSession::error_text(const files::FileDeclaration& f, int code, const std::string& context) const {
    const frame::Runtime& rt = engine_->rt;
    const std::string message = code == err::kProgramText ? rt.program_text : std::string(frame::error_text(code));
    std::string text = "ERROR " + std::to_string(code) + ": " + message;
    if (!context.empty()) text += " (" + context + ")";
    // A failure of the system: its own words ("No space left on device"),
    // which the engine's table lacks, unless the context holds them.
    const std::string why = files_.last_error_text();
    // The engine's last DOS error must match the file system's last one, so that the words of a
    // different failure are not added to this text.
    if (rt.last_dos_error != 0 && rt.last_dos_error == files_.last_error() && !why.empty() &&
        context.find(why) == std::string::npos)
        text += ": " + why;
    if (is_key_file_error(code))
        text += "\n  The key file is only an index: velmora-tool rebuild " + f.label + " writes it anew from the data file.";
    return text;
}

std::string ToolSession::open_for_reading(const files::FileDeclaration& f, Keys keys, int* code_out) {
    const FileSymbols& sym = symbols(f);
    int code = 0;
    std::string error;
    auto& files = engine_->files;
    const bool ran = run(f, [&] { code = keys == Keys::Open ? files.OPEN(sym.file) : files.open_records(sym.file); }, error);
    if (code_out != nullptr) *code_out = code;
    if (!ran) return error;
    if (code == 0 || code == err::kOpenedReadOnly) return "";
    if (code == err::kFileNotFound)
        return "there is no " + f.disk_name + " in " + directory_ + " (velmora creates it empty at its start)";
    // Must come before the plain refusal below, which has the same code: only a file held for
    // writing is read through a copy. open_copy then sets code_out anew from the copy's outcome.
    if (code == err::kAccessDenied && held_for_writing(files_, directory_ + f.disk_name))
        return open_copy(f, keys, code_out);
    if (code == err::kAccessDenied) return refusal_text(files_, f.disk_name);
    return error_text(f, code);
}

std::string ToolSession::open_copy(const files::FileDeclaration& f, Keys keys, int* code_out) {
    if (!snapshot_) snapshot_ = std::make_unique<Snapshot>(directory_);
    CopiedFile copy;
    if (std::string problem = snapshot_->take(f, copy); !problem.empty()) return problem;
    // BUILD below may have to write a key file, which a reading session otherwise cannot do; this
    // admits writes among the copies only.
    read_only_.allow_writes_under(snapshot_->copies());
    const FileSymbols& sym = symbols(f);
    int code = 0;
    std::string error;
    const bool ran = run(
        f,
        [&] {
            auto& files = engine_->files;
            // The path must change before OPEN, or the engine would go to the held file again.
            files.set_file_path(sym.file, copy.data_path);
            code = keys == Keys::Open ? files.OPEN(sym.file) : files.open_records(sym.file);
            // A key file being changed is not copied: the copy's is built from the copied records.
            if (keys == Keys::Open && code == err::kKeyFileMustBeRebuilt) code = files.BUILD(sym.file);
        },
        error);
    if (code_out != nullptr) *code_out = code;
    if (!ran) return error;
    // Duplicate keys found by BUILD do not keep the copy from being read.
    if (code == 0 || code == err::kDuplicateKey) return "";
    return error_text(f, code);
}

std::string ToolSession::open_or_create(const files::FileDeclaration& f, KeyFile key, bool& duplicates) {
    const FileSymbols& sym = symbols(f);
    duplicates = false;
    int code = 0;
    std::string error;
    const bool ran = run(
        f,
        [&] {
            auto& files = engine_->files;
            code = files.OPEN(sym.file);
            if (code == err::kFileNotFound) code = files.CREATE(sym.file);
            // If the file was missing, code is now that of CREATE, so with KeyFile::Rebuild a
            // newly created file is built too. Any other error skips BUILD and ends in refused.
            if (code == err::kKeyFileMustBeRebuilt || (code == 0 && key == KeyFile::Rebuild))
                code = files.BUILD(sym.file);
        },
        error);
    if (!ran) return error;
    if (code == err::kDuplicateKey) duplicates = true;
    if (code == err::kDuplicateKey) return "";
    return refused(f, code);
}

std::string ToolSession::open_for_changes(const files::FileDeclaration& f) {
    int code = 0;
    std::string error;
    // Neither CREATE nor BUILD follows: a key file that must be rebuilt comes back as an error
    // text naming the rebuild command.
    if (!run(f, [&] { code = engine_->files.OPEN(symbols(f).file); }, error)) return error;
    if (code == err::kFileNotFound) return "there is no " + f.disk_name + " in " + directory_;
    return refused(f, code);
}

std::string ToolSession::refused(const files::FileDeclaration& f, int code) const {
    if (code == 0) return "";
    // open_for_reading takes this code as success, but callers of this function mean to write.
    if (code == err::kOpenedReadOnly) return f.disk_name + " can only be read (the file or its directory is write-protected)";
    if (code == err::kAccessDenied) return refusal_text(files_, f.disk_name);
    return error_text(f, code);
}

}  // namespace velmora::app::tool
