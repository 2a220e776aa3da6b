/*
 * Hands a call's arguments over to the called procedure and moves a function's result back onto an
 * engine stack. Binding walks the declared parameters from last to first and sends each through
 * one of three routes: an element of an engine stack, a popped reference, or a symbol resolved in
 * the caller's tables. Each route ends in a converted value or a stored 16-byte reference. The
 * callee's tables must be in force on entry, and the caller's are swapped in only while a caller
 * symbol is resolved. Stack elements that references still point at stay in place and are counted
 * in the call frame.
 */
#include "engine/frame/parameter_binding.h"

#include <cstdio>
#include <cstring>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/operand.h"
#include "engine/frame/runtime.h"

namespace velmora::frame {

namespace {

namespace vc = value_class;

// These kinds have no value to convert, so caller_argument accepts them for reference parameters
// only.
bool is_non_value_object(std::uint8_t k) {
    return k == kind::kFile || k == kind::kKey || k == kind::kIndex || k == kind::kScreen || k == kind::kReport ||
           k == kind::kScreenHeader;
}

// Kinds whose data offset is at byte 1.
bool has_data_offset(std::uint8_t k) { return (k >= 21 && k <= 36) || k == 41 || k == 43 || (k >= 45 && k <= 48); }

VariableRef reference_to(const Descriptor& d) {
    const std::uint8_t k = d.kind();
    return VariableRef{d.offset, has_data_offset(k) ? d.data_offset(1) : VariableRef::kNone, d.table->index,
                       d.table->index};
}

// The declaration kind a reference stands for: its target's kind, 0 for a
// stack element or a reference that was not passed.
std::uint8_t target_kind(Runtime& rt, const VariableRef& r) {
    // Descriptor values from kStringElement up mark stack elements and are not offsets into a
    // table, so they must be sorted out before the lookup below.
    if (!r.passed() || r.descriptor >= VariableRef::kStringElement) return 0;
    auto& tables = rt.program().tables;
    if (r.table >= tables.size() || r.descriptor >= tables[r.table]->entries.size()) return 0;
    return tables[r.table]->entries[r.descriptor];
}

class Binder {
public:
    // The cursors start at the stack sizes on entry, so this must run before anything is pushed or
    // popped for the binding.
    Binder(Runtime& rt, std::size_t frame_index) : rt_(rt), frame_index_(frame_index) {
        const CallFrame& caller = rt.frames.at(frame_index);
        caller_table_ = caller.table;
        callee_table_ = &rt.module_table();
        callee_module_ = rt.module_header();
        cursor_[0] = rt.longs.size();
        cursor_[1] = rt.reals.size();
        cursor_[2] = rt.strings.size();
    }

    void bind(std::span<const SymbolId> arguments) {
        Descriptor head = rt_.resolve(0);
        if (!head || head.kind() != kind::kModuleHeader) return;
        const std::uint8_t declared = head.bytes[3];
        std::uint8_t* passed = declared ? head.data_address(4) : nullptr;
        if (passed) std::memset(passed, 0, declared);
        // Stack arguments were pushed in order, so the last parameter's argument lies highest and
        // has to be taken first. With three parameters and two arguments, parameter 3 gets the
        // not-passed treatment, then 2 and 1 are bound, and the flags end as 1, 1, 0.
        for (int i = declared - 1; i >= 0; --i) {
            number_ = i + 1;
            parameter_id_ = static_cast<SymbolId>(get16(head.bytes + 7 + 2 * i));
            parameter_ = rt_.resolve(parameter_id_);
            if (!parameter_) rt_.fatal(error::kInvalidSymbol, "");
            by_reference_ = parameter_.kind() == kind::kReferenceParameter;
            // The declared type of a reference parameter (0: any).
            declared_type_ = by_reference_ ? parameter_.bytes[4] : 0;
            if (static_cast<std::size_t>(i) >= arguments.size()) {
                not_passed();
                continue;
            }
            argument(arguments[static_cast<std::size_t>(i)]);
            passed[i] = 1;
        }
        // RETURN pops this many elements from each stack, so every path that leaves an element
        // behind for the frame must have raised its count.
        CallFrame& f = rt_.frames.at(frame_index_);
        f.long_count = counts_[0];
        f.real_count = counts_[1];
        f.string_count = counts_[2];
    }

private:
    [[noreturn]] void mismatch() {
        char text[32];
        std::snprintf(text, sizeof text, "PARAMETER %d", number_);
        rt_.fatal(error::kParameterTypeMismatch, text);
    }
    // A stack element or a reference that was not passed has target kind 0, so it fits only an
    // untyped parameter.
    void check_type(std::uint8_t argument_kind) {
        if (declared_type_ != 0 && declared_type_ != argument_kind) mismatch();
    }
    void bind_reference(const VariableRef& r) {
        // The whole 16-byte reference must lie inside the data area: at offset 100 the area needs
        // at least 116 bytes. The sum is taken in 64 bits so that a large offset cannot wrap past
        // the test.
        if (static_cast<std::uint64_t>(parameter_.data_offset(1)) + 16 > parameter_.table->data.size())
            rt_.fatal(error::kNotWritable, "");
        r.store(parameter_.data_address(1));
    }
    // The parameter id means something only in the callee's tables, so callers must have left the
    // caller's tables before coming here.
    void assign_value(Operand& source) {
        Operand d;
        build_operand(rt_, parameter_id_, Access::Write, d);
        assign(rt_, source, d);
    }

    void not_passed() {
        if (by_reference_) {
            // A reference is stored here too, replacing whatever the 16 bytes held before.
            bind_reference(VariableRef{});
        } else {
            Operand empty = inline_text("");
            assign_value(empty);
        }
    }

    void argument(SymbolId a) {
        switch (a) {
            case kLongTop: return stack_argument(0);
            case kRealTop: return stack_argument(1);
            case kStringTop: return stack_argument(2);
            case kReferenceTop: {
                // The reference is popped for value parameters as well, which keeps the reference
                // stack in step with the arguments.
                const VariableRef r = rt_.pop_reference();
                if (by_reference_) {
                    check_type(target_kind(rt_, r));
                    bind_reference(r);
                } else {
                    Operand s;
                    build_referenced_operand(rt_, r, Access::Read, s);
                    assign_value(s);
                }
                return;
            }
            default: return caller_argument(a);
        }
    }

    // A value on an engine stack. The arguments lie on top in push order, the
    // last one highest; an element is popped when it is still the top, and
    // otherwise (a reference is bound above it) read in place and left for
    // RETURN to pop with the frame's count.
    void stack_argument(int stack) {
        static constexpr std::uint8_t kTop[3] = {vc::kLongTop, vc::kRealTop, vc::kStringTop};
        static constexpr int kEmpty[3] = {error::kLongStackEmpty, error::kRealStackEmpty, error::kStringStackEmpty};
        static constexpr std::uint32_t kElement[3] = {VariableRef::kLongElement, VariableRef::kRealElement,
                                                      VariableRef::kStringElement};
        if (cursor_[stack] == 0) rt_.fatal(kEmpty[stack], "");
        // The cursor moves down one per argument whether or not the element is popped. With five
        // longs and two long arguments, the last one is index 4. If a reference is bound to it, it
        // stays, and index 3 is then read in place because 3 + 1 is not 5; the count ends at 2. If
        // both parameters take values, both are popped and the count stays 0.
        const std::size_t index = --cursor_[stack];
        const VariableRef element{kElement[stack], static_cast<std::uint32_t>(index), VariableRef::kNone,
                                  VariableRef::kNone};
        if (by_reference_) {
            if (declared_type_ != 0) mismatch();
            bind_reference(element);
            ++counts_[stack];
            return;
        }
        if (index + 1 == stack_size(stack)) {
            Operand s = stack_operand(kTop[stack]);
            assign_value(s);
        } else {
            Operand s;
            build_referenced_operand(rt_, element, Access::Read, s);
            assign_value(s);
            ++counts_[stack];
        }
    }

    std::size_t stack_size(int stack) const {
        return stack == 0 ? rt_.longs.size() : stack == 1 ? rt_.reals.size() : rt_.strings.size();
    }

    // Arguments resolved in the caller's tables, under an argument-evaluation frame.
    void enter_caller() {
        // The frame records the table save depth before push_tables changes it; leave_caller
        // undoes the two steps in reverse.
        CallFrame f{callee_module_, rt_.table_save_depth(), callee_table_, 0, 0, 0, FrameKind::ArgumentEvaluation};
        if (!rt_.frames.push(f)) rt_.fatal(error::kInsufficientMemory, "");
        rt_.push_tables(*caller_table_);
    }
    void leave_caller() {
        rt_.pop_tables();
        rt_.frames.drop();
    }

    void caller_argument(SymbolId a) {
        enter_caller();
        if (a == kNoSymbol || a == -6) rt_.fatal(error::kInvalidSymbol, "");
        const Descriptor d = rt_.resolve(a);
        if (!d) rt_.fatal(by_reference_ ? error::kNotWritable : error::kNotReadable, "");
        const std::uint8_t k = d.kind();
        if (k == kind::kReferenceParameter || is_non_value_object(k)) {
            if (!by_reference_) rt_.fatal(error::kParameterExpected, "");
            // A reference parameter of the caller is passed on as a copy of its reference, so the
            // callee reaches the original target and not the caller's parameter.
            const VariableRef r = k == kind::kReferenceParameter ? VariableRef::load(d.data_address(1)) : reference_to(d);
            leave_caller();
            check_type(k == kind::kReferenceParameter ? target_kind(rt_, r) : k);
            bind_reference(r);
            return;
        }
        if (!by_reference_) {
            // Values, memory tables included (as their text), through the matrix.
            Operand s;
            // The source is built under the caller's tables and the destination under the
            // callee's, so leave_caller has to stand between the two.
            build_operand(rt_, a, Access::Read, s);
            leave_caller();
            assign_value(s);
            return;
        }
        // A constant is compared by its constant kind, before it is copied to a stack.
        check_type(k);
        if (k == kind::kMemoryTable || kind_writable(k)) {
            const VariableRef r = reference_to(d);
            leave_caller();
            bind_reference(r);
            return;
        }
        // A constant is bound to a copy on its stack.
        int stack;
        // Byte and short constants share the long stack and are widened by the assignment below.
        if (k == kind::kByteConstant || k == kind::kShortConstant || k == kind::kLongConstant) stack = 0;
        else if (k == kind::kRealConstant || k == kind::kRealConstant2) stack = 1;
        else if (k == kind::kStringConstant) stack = 2;
        else if (k == kind::kPicture) mismatch();
        else rt_.fatal(error::kNotWritable, "");
        Operand s;
        build_operand(rt_, a, Access::Read, s);
        static constexpr std::uint8_t kTop[3] = {vc::kLongTop, vc::kRealTop, vc::kStringTop};
        Operand push = stack_operand(kTop[stack]);
        assign(rt_, s, push);
        leave_caller();
        static constexpr std::uint32_t kElement[3] = {VariableRef::kLongElement, VariableRef::kRealElement,
                                                      VariableRef::kStringElement};
        // The copy is now the top element, hence size less 1. It lies above stack arguments not
        // yet bound, but cursor_ does not move, so the next one is still found at its index and
        // read in place.
        bind_reference(VariableRef{kElement[stack], static_cast<std::uint32_t>(stack_size(stack) - 1),
                                   VariableRef::kNone, VariableRef::kNone});
        ++counts_[stack];
    }

    Runtime& rt_;
    std::size_t frame_index_;
    DescriptorTable* caller_table_;
    DescriptorTable* callee_table_;
    ModuleHeader* callee_module_;
    // One past the next argument to take on the long, real and string stacks, in that order;
    // counts_ uses the same order.
    std::size_t cursor_[3];
    std::uint16_t counts_[3] = {0, 0, 0};
    int number_ = 0;
    SymbolId parameter_id_ = kNoSymbol;
    Descriptor parameter_;
    bool by_reference_ = false;
    std::uint8_t declared_type_ = 0;
};

}  // namespace

void bind_parameters(Runtime& rt, std::span<const SymbolId> arguments, std::size_t frame_index) {
    Binder(rt, frame_index).bind(arguments);
}

// With literal set, value is the number itself; otherwise it is a symbol id resolved in the tables
// in force. Frame kinds other than the three functions push nothing.
void push_return_value(Runtime& rt, FrameKind kind, bool literal, std::int16_t value) {
    std::uint8_t cls;
    switch (kind) {
        case FrameKind::LongFunction: cls = vc::kLongTop; break;
        case FrameKind::RealFunction: cls = vc::kRealTop; break;
        case FrameKind::StringFunction: cls = vc::kStringTop; break;
        default: return;
    }
    Operand s;
    if (literal) s = inline_short(value);
    else build_operand(rt, value, Access::Read, s);
    Operand d = stack_operand(cls);
    // Writing to the stack operand pushes, and the matrix converts on the way: a literal 7 from a
    // real function arrives as 7.0 on the real stack.
    assign(rt, s, d);
}

void install_parameter_binding(Runtime& rt) {
    rt.bind_parameters = &bind_parameters;
    rt.push_result = &push_return_value;
}

}  // namespace velmora::frame
