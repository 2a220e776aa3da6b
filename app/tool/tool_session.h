#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <string>

#include "app/dictionary/dictionary.h"
#include "app/household.h"
#include "app/tool/file_snapshot.h"
#include "app/tool/read_only_files.h"
#include "engine/engine.h"
#include "engine/frame/hooks.h"
#include "platform/headless/headless_platform.h"
#include "platform/linux/linux_system.h"
#include "platform/linux/posix_file_system.h"

namespace velmora::app::tool {

// Whether a session may change the files. A reading session's engine sees
// its files through ReadOnlyFiles: it cannot create, lock for writing or
// change any file.
enum class Access : std::uint8_t { Read, Write };

// The engine as the data tool runs it: the real files of one directory and
// the real clock, no screen and no keys. A fatal error of the engine ends
// the operation, not the process, and leaves its text.
class ToolSession {
public:
    explicit ToolSession(const std::string& directory, Access access = Access::Write);

    Engine& engine() { return *engine_; }
    Household& household() { return *household_; }
    platform::FileSystem& files() { return platform_.files; }
    const FileSymbols& symbols(const files::FileDeclaration& file) const;
    // The memory of the file's record, laid out as the declaration's fields.
    std::uint8_t* record(const files::FileDeclaration& file);

    // Runs f on the file; false with the engine's error text when it ended the run.
    bool run(const files::FileDeclaration& file, const std::function<void()>& f, std::string& error);
    // The same where no one file is concerned.
    bool run(const std::function<void()>& f, std::string& error);

    // Opens the file for reading; "" or why it cannot be read. While
    // another program (velmora) holds the file for writing, the file read
    // is a copy of it as it stood between two of that program's changes.
    // Without its key file it can be read in record order only, and needs
    // no rebuild after a stop in the middle of a change.
    enum class Keys : std::uint8_t { Open, Leave };
    // code, when given, receives OPEN's error code.
    std::string open_for_reading(const files::FileDeclaration& file, Keys keys = Keys::Open, int* code = nullptr);
    // Opens the file for changes as the program's start does: a missing
    // data file is created, a key file that must be rebuilt is rebuilt, and
    // with KeyFile::Rebuild a sound one too. "" or why it cannot be opened;
    // duplicates tells that the build found duplicate keys (reported in the
    // file's .BLD file).
    enum class KeyFile : std::uint8_t { KeepSound, Rebuild };
    std::string open_or_create(const files::FileDeclaration& file, KeyFile key, bool& duplicates);
    // Opens the file for changes as it is: "" or why not (missing, held by
    // velmora, write-protected, a key file that must be rebuilt).
    std::string open_for_changes(const files::FileDeclaration& file);
    // A long variable of the tool's own, for the record numbers its statements take.
    SymbolId record_number() const { return record_number_; }
    // "ERROR 38: INVALID KEY FILE", with how to mend a damaged key file.
    std::string error_text(const files::FileDeclaration& file, int code, const std::string& context = "") const;

private:
    // Why OPEN (or CREATE, BUILD) with this outcome leaves the file unusable.
    std::string refused(const files::FileDeclaration& file, int code) const;
    std::string open_copy(const files::FileDeclaration& file, Keys keys, int* code);

    class Hooks final : public frame::ScreenHooks {
    public:
        void close_screens_of(const frame::DescriptorTable&) override {}
        bool stop_dialog(std::string_view) override { return false; }
        void report_fatal(int code, std::string_view context) override;
        void engine_exit() override {}
        void machine_exit() override {}
        void unblank() override {}
        int code = 0;
        std::string context;
    };

    std::string directory_;
    platform::HeadlessPlatform quiet_;
    platform::SystemClock clock_;
    platform::PosixFileSystem files_;
    ReadOnlyFiles read_only_;
    platform::Platform platform_;
    std::unique_ptr<Snapshot> snapshot_;  // outlives the engine that reads from it
    std::unique_ptr<Engine> engine_;
    std::unique_ptr<Household> household_;
    Hooks hooks_;
    SymbolId record_number_ = frame::kNoSymbol;
};

}  // namespace velmora::app::tool
