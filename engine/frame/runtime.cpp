#include "engine/frame/runtime.h"

#include <cstdio>
#include <cstring>

#include "engine/frame/declaration_kinds.h"
#include "engine/frame/parameter_binding.h"

namespace velmora::frame {

void VariableRef::store(std::uint8_t* p) const {
    put32(p, descriptor);
    put32(p + 4, data);
    put32(p + 8, table);
    put32(p + 12, data_table);
}

VariableRef VariableRef::load(const std::uint8_t* p) { return VariableRef{get32(p), get32(p + 4), get32(p + 8), get32(p + 12)}; }

Runtime::Runtime(platform::Platform& p) : platform(p) {
    break_callback = [this] { break_poll(); };
    memory.set_failure_handler(nullptr);
    install_parameter_binding(*this);
}

// The pointers are taken after the move, from program_. Without a main module the global table
// serves as module table. Saved tables belong to the earlier program and must not survive it.
void Runtime::load(Program program) {
    program_ = std::move(program);
    global_ = program_.tables.empty() ? nullptr : program_.tables.front().get();
    module_header_ = program_.modules.empty() ? nullptr : program_.modules.front().get();
    module_ = module_header_ ? module_header_->table : global_;
    table_saves_.clear();
}

void Runtime::push_tables(DescriptorTable& table) {
    table_saves_.push_back(module_);
    module_ = &table;
}

void Runtime::pop_tables() {
    if (table_saves_.empty()) return;
    module_ = table_saves_.back();
    table_saves_.pop_back();
}

// --- stacks

void Runtime::push_flag(std::uint8_t v) {
    if (!flags.push(v)) fatal(error::kInsufficientMemory, "");
}
void Runtime::push_long(std::int32_t v) {
    if (!longs.push(v)) fatal(error::kInsufficientMemory, "");
}
void Runtime::push_real(double v) {
    if (!reals.push(v)) fatal(error::kInsufficientMemory, "");
}
void Runtime::push_string(std::string_view text) {
    StringElement e{};
    // The length has one byte, so a text of 300 characters is stored as its first 255.
    const std::size_t n = text.size() > 255 ? 255 : text.size();
    e[0] = static_cast<std::uint8_t>(n);
    if (n > 0) std::memcpy(e.data() + 1, text.data(), n);
    if (!strings.push(e)) fatal(error::kInsufficientMemory, "");
}
void Runtime::push_reference(const VariableRef& ref) {
    if (!references.push(ref)) fatal(error::kInsufficientMemory, "");
}
std::uint8_t Runtime::pop_flag() {
    std::uint8_t v = 0;
    if (!flags.pop(v)) fatal(error::kFlagStackEmpty, "");
    return v;
}
std::int32_t Runtime::pop_long() {
    std::int32_t v = 0;
    if (!longs.pop(v)) fatal(error::kLongStackEmpty, "");
    return v;
}
double Runtime::pop_real() {
    double v = 0;
    if (!reals.pop(v)) fatal(error::kRealStackEmpty, "");
    return v;
}
std::string Runtime::pop_string() {
    if (strings.empty()) fatal(error::kStringStackEmpty, "");
    // e refers into the stack, so the text is copied out before the drop.
    const StringElement& e = strings.top();
    std::string s(reinterpret_cast<const char*>(e.data() + 1), e[0]);
    strings.drop();
    return s;
}
VariableRef Runtime::pop_reference() {
    VariableRef r;
    if (!references.pop(r)) fatal(error::kReferenceStackEmpty, "");
    return r;
}
void Runtime::drop_longs(std::size_t n) {
    if (!longs.drop(n)) fatal(error::kLongStackEmpty, "");
}
void Runtime::drop_reals(std::size_t n) {
    if (!reals.drop(n)) fatal(error::kRealStackEmpty, "");
}
void Runtime::drop_strings(std::size_t n) {
    if (!strings.drop(n)) fatal(error::kStringStackEmpty, "");
}

// --- procedure calls

namespace {

// Without the values layer: a parameter that was not passed is bound empty.
void bind_unpassed(Runtime& rt, std::span<const SymbolId> arguments, std::size_t) {
    if (!arguments.empty()) rt.fatal(error::kIncorrectParameterCount, "PARAMETERS NOT SUPPORTED");
    Descriptor head = rt.resolve(0);
    const std::uint8_t n = head.bytes[3];
    if (n == 0) return;
    std::memset(head.data_address(4), 0, n);
    for (std::uint8_t i = 0; i < n; ++i) {
        // The ids start at byte 7 of the head entry, two bytes each: for i = 2, bytes 11 and 12.
        Descriptor p = rt.resolve(static_cast<SymbolId>(get16(head.bytes + 7 + 2 * i)));
        if (!p) continue;
        // A default VariableRef is four times kNone, which passed() reports as not passed; the
        // zeros from memset would look like a target.
        if (p.kind() == kind::kReferenceParameter) VariableRef{}.store(p.data_address());
    }
}

}  // namespace

// Fewer arguments than declared are accepted, more are fatal. The frame is pushed before module_
// changes, so that do_return can restore the caller; the binder runs with the callee's table in
// force.
void Runtime::call_procedure(FrameKind kind, SymbolId procedure, std::span<const SymbolId> arguments) {
    Descriptor d = resolve(procedure);
    if (!d || d.kind() != kind::kProcedure) fatal(20, "CALL");
    const std::uint8_t* record = d.data_address(3);
    const std::uint32_t unit_index = get32(record + 18);
    if (unit_index >= program_.units.size()) fatal(20, "CALL");
    CodeUnit& unit = program_.units[unit_index];

    CallFrame frame{module_header_, table_save_depth(), module_, 0, 0, 0, kind};
    if (!frames.push(frame)) fatal(error::kInsufficientMemory, "");
    const std::size_t frame_index = frames.size() - 1;

    module_header_ = unit.module;
    module_ = unit.module->table;

    // The module table's first entry declares the parameters.
    Descriptor head = resolve(0);
    const std::uint8_t declared = (head && head.kind() == kind::kModuleHeader) ? head.bytes[3] : 0;
    if (arguments.size() > declared) {
        char text[64];
        std::snprintf(text, sizeof text, "%d DEFINED - %d PASSED", declared, static_cast<int>(arguments.size()));
        fatal(error::kIncorrectParameterCount, text);
    }
    // Runs without arguments too when parameters are declared, so that the unpassed ones get
    // bound.
    if (declared > 0 || !arguments.empty()) {
        if (bind_parameters) bind_parameters(*this, arguments, frame_index);
        else bind_unpassed(*this, arguments, frame_index);
    }

    // A RETURN in the code has already dropped this frame: with frame_index 2 the size is then 2,
    // and the check below does not return twice.
    if (unit.code) unit.code();
    // A procedure that ends without RETURN returns without a value.
    if (frames.size() > frame_index) do_return(false, -1);
}

void Runtime::do_return(bool literal, std::int16_t value) {
    // A RETURN during argument evaluation first abandons those frames to reach the frame of the
    // call itself.
    while (!frames.empty() && frames.top().kind == FrameKind::ArgumentEvaluation) {
        const CallFrame f = frames.top();
        frames.drop();
        module_header_ = f.module;
        module_ = f.table;
    }
    // A literal -1 is a value; only a symbol id of -1 means none.
    const bool has_value = literal || value != -1;
    if (frames.empty()) {
        error_code = error::kNormalEnd;
        end_run(0);
    }
    const FrameKind kind = frames.top().kind;
    // The value is read in the returning module's tables, before they are left.
    std::optional<std::int32_t> long_result;
    std::optional<double> real_result;
    std::optional<std::string> string_result;
    if (has_value && (kind == FrameKind::LongFunction || kind == FrameKind::RealFunction ||
                      kind == FrameKind::StringFunction)) {
        // The result moves from the stack into a local at once, so the drops below cannot remove
        // it.
        if (push_result) {
            push_result(*this, kind, literal, value);
            if (kind == FrameKind::LongFunction) long_result = pop_long();
            else if (kind == FrameKind::RealFunction) real_result = pop_real();
            else string_result = pop_string();
        } else if (literal) {
            if (kind == FrameKind::LongFunction) long_result = value;
            else if (kind == FrameKind::RealFunction) real_result = value;
            else string_result = std::to_string(value);
        } else {
            fatal(error::kNotReadable, "RETURN");
        }
    }

    const CallFrame f = frames.top();
    frames.drop();
    // Must come before the switch back, while module_ still names the table being left.
    if (f.kind != FrameKind::ArgumentEvaluation && screen_hooks && module_) screen_hooks->close_screens_of(*module_);
    module_header_ = f.module;
    while (table_saves_.size() > f.table_switch_marker) table_saves_.pop_back();
    module_ = f.table;
    // The elements counted in the frame go first; the result is pushed afterwards and ends on top.
    drop_longs(f.long_count);
    drop_reals(f.real_count);
    drop_strings(f.string_count);

    if (long_result) push_long(*long_result);
    if (real_result) push_real(*real_result);
    if (string_result) push_string(*string_result);
}

// --- errors and the end of the run

int Runtime::dos_failure(int dos_error) {
    last_dos_error = dos_error;
    const DosAsEngineError e = engine_error_for_dos(dos_error);
    if (e.code == error::kProgramText) program_text = std::string(e.text);
    return e.code;
}

void Runtime::fatal_dos(int dos_error, std::string_view context) { fatal(dos_failure(dos_error), context); }

void Runtime::fatal(int code, std::string_view context) {
    // A second fatal raised by the report ends here; the outer call catches its RunEnded, so
    // last_fatal keeps the first error.
    if (in_fatal_) end_run(255);
    in_fatal_ = true;
    in_error = true;
    last_fatal = FatalRecord{code, std::string(context)};
    error_code = code;
    if (screen_hooks) {
        try {
            screen_hooks->report_fatal(code, context);
        } catch (const RunEnded&) {
        }
    }
    in_fatal_ = false;
    error_code = error::kRunTimeHalt;
    end_run(255);
}

void Runtime::end_run(int exit_code) { throw RunEnded{exit_code}; }

void Runtime::check_terminate() {
    if (platform.signals.terminate_requested()) end_run(255);
}

// A terminate request comes first and ends the run with 255, without a dialog. break_flag is
// cleared before the dialog, so one break asks once. With no_stop_dialog the break is dropped and
// the program goes on; without screen hooks it ends the run with exit code 0.
void Runtime::break_poll() {
    check_terminate();
    progress();
    if (platform.signals.take_break()) break_flag = true;
    if (!break_flag) return;
    break_flag = false;
    if (screen_hooks) screen_hooks->unblank();
    if (options.no_stop_dialog) return;
    const bool resume = screen_hooks ? screen_hooks->stop_dialog("Ctrl-Break") : false;
    if (!resume) {
        error_code = error::kUserAbort;
        end_run(0);
    }
}

bool Runtime::read_command_line() {
    auto parsed = parse_command_tail(platform.environment.command_tail());
    if (!parsed) {
        platform.console.write_stdout("\r\nToo many arguments on the command line!\r\n");
        return false;
    }
    slots = *parsed;
    options = options_from_slots(slots);
    return true;
}

void Runtime::exit_processing() {
    if (exited_) return;
    exited_ = true;
    // A step that ends in RunEnded must not keep the later ones from running, such as closing the
    // files and restoring the console.
    auto guarded = [](auto&& step) {
        try {
            step();
        } catch (const RunEnded&) {
        }
    };
    if (engine_initialised && screen_hooks) guarded([this] { screen_hooks->engine_exit(); });
    if (screen_hooks) guarded([this] { screen_hooks->machine_exit(); });
    guarded([this] { swap_stores.shut_down(platform.files); });
    if (file_hooks) guarded([this] { file_hooks->close_all(); });
    platform.console.restore();
}

}  // namespace velmora::frame
