#pragma once
#include <array>
#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/command_line.h"
#include "engine/frame/descriptor_table.h"
#include "engine/frame/engine_stack.h"
#include "engine/frame/error_table.h"
#include "engine/frame/hooks.h"
#include "engine/frame/national_texts.h"
#include "engine/frame/program.h"
#include "engine/frame/swap_stores.h"
#include "engine/store/memory_manager.h"
#include "engine/store/movable_store.h"
#include "platform/platform.h"

namespace velmora::frame {

// Thrown to end the run; the engine entry catches it, runs exit processing
// and returns the exit code. Nothing else may catch it.
struct RunEnded {
    int exit_code;
};

// What the last fatal error was, for the report and for tests.
struct FatalRecord {
    int code = 0;
    std::string context;
};

// The target of a reference parameter, as the 16 bytes in the data area hold
// it: descriptor (table offset), data (data offset or stack element index),
// the table and the data area (table indexes). All four kNone: not passed.
struct VariableRef {
    std::uint32_t descriptor = kNone;
    std::uint32_t data = kNone;
    std::uint32_t table = kNone;
    std::uint32_t data_table = kNone;

    static constexpr std::uint32_t kNone = 0xFFFFFFFF;
    // Stack element targets carry the stack's reserved id in the descriptor part.
    static constexpr std::uint32_t kLongElement = 0xFFFFFFFE;
    static constexpr std::uint32_t kRealElement = 0xFFFFFFFD;
    static constexpr std::uint32_t kStringElement = 0xFFFFFFFC;

    bool passed() const { return !(descriptor == kNone && data == kNone && table == kNone && data_table == kNone); }
    void store(std::uint8_t* p) const;
    static VariableRef load(const std::uint8_t* p);
};

// A string stack element: a length byte and up to 255 characters.
using StringElement = std::array<std::uint8_t, 256>;

enum class FrameKind : std::uint8_t {
    Procedure = 0,
    LongFunction = 1,
    RealFunction = 2,
    StringFunction = 3,
    ArgumentEvaluation = 9,
};

struct CallFrame {
    ModuleHeader* module = nullptr;
    std::uint16_t table_switch_marker = 0;
    DescriptorTable* table = nullptr;  // the caller's module table with its data area
    std::uint16_t long_count = 0;
    std::uint16_t real_count = 0;
    std::uint16_t string_count = 0;
    FrameKind kind = FrameKind::Procedure;
};
inline constexpr std::size_t kCallFrameBytes = 24;

// The run: one object owns every piece of engine state of the frame layer,
// so each test can make a fresh one.
class Runtime {
public:
    explicit Runtime(platform::Platform& platform);
    Runtime(const Runtime&) = delete;
    Runtime& operator=(const Runtime&) = delete;

    platform::Platform& platform;
    store::MemoryManager memory;
    store::MovableStore movable{memory};
    SwapStores swap_stores;

    // --- program and tables in force
    void load(Program program);
    Program& program() { return program_; }
    DescriptorTable& global_table() { return *global_; }
    DescriptorTable& module_table() { return *module_; }
    ModuleHeader* module_header() { return module_header_; }
    // The descriptor a symbol id names (ids below 0 are not descriptors).
    // Inline: it runs in every statement, and a Descriptor returned through
    // memory costs more than the lookup.
    Descriptor resolve(SymbolId id) {
        if (id < 0 && !is_global(id)) return {};
        DescriptorTable* t = table_for(id);
        const std::uint16_t at = id_offset(id);
        if (t == nullptr || at >= t->entries.size()) return {};
        return Descriptor{t->entry(at), t, at};
    }
    // The table whose offsets an id names: the global table or the module's
    // now in force (nullptr before a program is loaded).
    DescriptorTable* table_for(SymbolId id) const { return is_global(id) ? global_ : module_; }
    DescriptorTable& table_by_index(std::uint32_t index) { return *program_.tables.at(index); }
    // The table-save stack: a table pair saved and restored by symbol resolution.
    void push_tables(DescriptorTable& table);
    void pop_tables();
    std::uint16_t table_save_depth() const { return static_cast<std::uint16_t>(table_saves_.size()); }

    // --- engine stacks; the pops and pushes turn failure into the fatal errors
    EngineStack<std::uint8_t> flags{20};
    EngineStack<std::int32_t> longs{10};
    EngineStack<double> reals{10};
    EngineStack<StringElement> strings{10};
    EngineStack<VariableRef> references{10};
    EngineStack<CallFrame, kCallFrameBytes> frames{10};

    void push_flag(std::uint8_t v);
    void push_long(std::int32_t v);
    void push_real(double v);
    void push_string(std::string_view text);
    void push_reference(const VariableRef& ref);
    std::uint8_t pop_flag();
    std::int32_t pop_long();
    double pop_real();
    std::string pop_string();
    VariableRef pop_reference();
    void drop_longs(std::size_t n);
    void drop_reals(std::size_t n);
    void drop_strings(std::size_t n);

    // --- procedure calls
    void call_procedure(FrameKind kind, SymbolId procedure, std::span<const SymbolId> arguments);
    // literal: value is a literal short; otherwise value is a symbol id (-1: none).
    void do_return(bool literal, std::int16_t value);
    // Binds the callee's declared parameters (the callee's module table is in force).
    std::function<void(Runtime&, std::span<const SymbolId>, std::size_t frame_index)> bind_parameters;
    // Converts RETURN's value for the frame kind and pushes it (values layer).
    std::function<void(Runtime&, FrameKind, bool, std::int16_t)> push_result;

    // --- errors and the end of the run
    int error_code = 0;
    std::int8_t comparison = 0;
    int last_dos_error = 0;
    // The run is ending in error (a fatal report or a break in the stop
    // dialog); the file layer reads it when it closes the files at exit.
    bool in_error = false;
    FatalRecord last_fatal;
    std::string error_log_name = "QUENDAL.DMP";
    [[noreturn]] void fatal(int code, std::string_view context);
    // The text of code 999, which the program supplies (ERROR_TEXT and the
    // fatal report show it): set when a DOS error that has no engine code
    // of its own (a full disk) becomes 999.
    std::string program_text;
    // A failed DOS call: recorded as the last DOS error and given back as
    // the engine's error code (engine_error_for_dos).
    int dos_failure(int dos_error);
    [[noreturn]] void fatal_dos(int dos_error, std::string_view context);
    [[noreturn]] void end_run(int exit_code);

    // --- break
    bool break_flag = false;
    // The routine the key wait calls while it waits (normally the break poll).
    std::function<void()> break_callback;
    void break_poll();
    // A point in long work (the break poll, a key build, a printed band): the
    // screen is shown when it has held changes for a while.
    void progress() {
        if (screen_hooks) screen_hooks->progress();
    }
    // Ends the run at once when the OS asked for it (SIGTERM, SIGHUP).
    void check_terminate();

    // --- national texts (built in; the options file may replace them)
    NationalTexts national;

    // --- options
    ParameterSlots slots;
    RunOptions options;
    // Parses the command tail; false after "Too many arguments" was written.
    bool read_command_line();

    // --- hooks the upper layers fill in
    ScreenHooks* screen_hooks = nullptr;
    FileHooks* file_hooks = nullptr;
    // Screen fields as values; none: every field reads blank or 0 and ignores writes.
    ScreenFieldAccess* screen_fields = nullptr;

    // Exit processing: the engine step, then the machine step. Idempotent.
    void exit_processing();
    bool engine_initialised = false;

private:
    Program program_;
    DescriptorTable* global_ = nullptr;
    DescriptorTable* module_ = nullptr;
    ModuleHeader* module_header_ = nullptr;
    std::vector<DescriptorTable*> table_saves_;
    bool exited_ = false;
    bool in_fatal_ = false;
};

}  // namespace velmora::frame
