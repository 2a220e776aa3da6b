/*
 * Carries out the application's statements on symbol ids. Operands are built from the ids and go
 * through assign, compare or arithmetic; reserved ids for the stack tops let the same routines
 * work on the engine stacks. Comparisons communicate through rt_.comparison, which EQUAL, LESS and
 * their kin turn into a flag for the jumps to pop, so that test must come before the next
 * comparison. Calls, returns and the end of the run are left to Runtime.
 */
#include "engine/frame/value_interface.h"

#include <cmath>
#include <string>

#include "engine/frame/comparison.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/error_table.h"
#include "engine/frame/operand.h"
#include "engine/frame/runtime.h"

namespace velmora::frame {

namespace vc = value_class;

// --- assignment and the stacks

void ValueInterface::ASSIGN(SymbolId source, SymbolId destination) {
    Operand s, d;
    build_operand(rt_, source, Access::Read, s);
    build_operand(rt_, destination, Access::Write, d);
    assign(rt_, s, d);
}

void ValueInterface::ASSIGN_LITERAL(std::int16_t literal, SymbolId destination) {
    Operand s = inline_short(literal);
    Operand d;
    build_operand(rt_, destination, Access::Write, d);
    assign(rt_, s, d);
}

void ValueInterface::PUSH_LONG(SymbolId x) {
    Operand s;
    build_operand(rt_, x, Access::Read, s);
    Operand d = stack_operand(vc::kLongTop);
    assign(rt_, s, d);
}

void ValueInterface::PUSH_LONG_LITERAL(std::int16_t literal) { rt_.push_long(literal); }

void ValueInterface::PUSH_REAL(SymbolId x) {
    Operand s;
    build_operand(rt_, x, Access::Read, s);
    Operand d = stack_operand(vc::kRealTop);
    assign(rt_, s, d);
}

void ValueInterface::PUSH_STRING(SymbolId x) {
    Operand s;
    build_operand(rt_, x, Access::Read, s);
    Operand d = stack_operand(vc::kStringTop);
    assign(rt_, s, d);
}

// A pop is an assignment with the stack top as source, so it takes the same path as ASSIGN.
void ValueInterface::POP_LONG(SymbolId x) { ASSIGN(kLongTop, x); }
void ValueInterface::POP_REAL(SymbolId x) { ASSIGN(kRealTop, x); }
void ValueInterface::POP_STRING(SymbolId x) { ASSIGN(kStringTop, x); }

std::int32_t ValueInterface::POP_LONG_VALUE() { return rt_.pop_long(); }

void ValueInterface::DUPLICATE_LONG() {
    if (rt_.longs.empty()) rt_.fatal(error::kLongStackEmpty, "");
    rt_.push_long(rt_.longs.top());
}

// --- comparisons, truth and flags

void ValueInterface::COMPARE(SymbolId a, SymbolId b) {
    Operand x, y;
    build_operand(rt_, a, Access::Read, x);
    build_operand(rt_, b, Access::Read, y);
    compare(rt_, x, y);
}

void ValueInterface::COMPARE_LITERAL(SymbolId a, std::int16_t literal) {
    Operand x;
    build_operand(rt_, a, Access::Read, x);
    Operand y = inline_short(literal);
    compare(rt_, x, y);
}

void ValueInterface::COMPARE_LONG_TOP(std::int16_t literal) {
    Operand x = inline_long(rt_.pop_long());
    Operand y = inline_short(literal);
    compare(rt_, x, y);
}

void ValueInterface::COMPARE_LONG_PAIR() {
    // The top was pushed last and becomes the right operand: after pushing 3 and then 5, x is 3
    // and y is 5.
    const std::int32_t t = rt_.pop_long();
    const std::int32_t s = rt_.pop_long();
    Operand x = inline_long(s);
    Operand y = inline_long(t);
    compare(rt_, x, y);
}

void ValueInterface::COMPARE_STRING_TOP(SymbolId a) {
    // The popped text is the left operand and a the right one; LESS and GREATER depend on this
    // order.
    Operand x = inline_text(rt_.pop_string());
    Operand y;
    build_operand(rt_, a, Access::Read, y);
    compare(rt_, x, y);
}

void ValueInterface::push_flag_if(bool condition) { rt_.push_flag(condition ? 1 : 0); }

void ValueInterface::TEST_VALUE(SymbolId x) {
    Operand v;
    build_operand(rt_, x, Access::Read, v);
    test_truth(rt_, v);
    push_flag_if(rt_.comparison != 0);
}

void ValueInterface::TEST_LONG_TOP() {
    Operand v = inline_long(rt_.pop_long());
    test_truth(rt_, v);
    push_flag_if(rt_.comparison != 0);
}

void ValueInterface::TEST_STRING_TOP() {
    Operand v = inline_text(rt_.pop_string());
    test_truth(rt_, v);
    push_flag_if(rt_.comparison != 0);
}

// These tests leave the comparison as it is, so several may follow one compare.
void ValueInterface::EQUAL() { push_flag_if(rt_.comparison == 0); }
void ValueInterface::LESS() { push_flag_if(rt_.comparison == -1); }
void ValueInterface::GREATER() { push_flag_if(rt_.comparison == 1); }
void ValueInterface::NOT_EQUAL() { push_flag_if(rt_.comparison != 0); }
void ValueInterface::LESS_OR_EQUAL() { push_flag_if(rt_.comparison != 1); }

void ValueInterface::AND() {
    // Two flags in, one out: the second is changed in place. The operation is bitwise, which
    // equals a logical and while both flags are 0 or 1.
    const std::uint8_t f = rt_.pop_flag();
    if (rt_.flags.empty()) rt_.fatal(error::kFlagStackEmpty, "");
    rt_.flags.top() &= f;
}

void ValueInterface::OR() {
    const std::uint8_t f = rt_.pop_flag();
    if (rt_.flags.empty()) rt_.fatal(error::kFlagStackEmpty, "");
    rt_.flags.top() |= f;
}

void ValueInterface::NOT() {
    if (rt_.flags.empty()) rt_.fatal(error::kFlagStackEmpty, "");
    // Any nonzero flag becomes 0, so the result is 0 or 1.
    rt_.flags.top() = rt_.flags.top() == 0 ? 1 : 0;
}

// 0xFF tells LOOP_STEP that the loop is on its first pass.
void ValueInterface::LOOP_MARKER() { rt_.push_flag(0xFF); }

// --- jumps

bool ValueInterface::JUMP_IF_TRUE() {
    // The flag is popped before the poll, which may throw to end the run. Polling at each
    // conditional jump lets a break stop an endless loop.
    const bool taken = rt_.pop_flag() != 0;
    rt_.break_poll();
    return taken;
}

bool ValueInterface::JUMP_UNLESS_TRUE() {
    // Tests for anything but 1, so a flag of 0xFF takes this jump as well as JUMP_IF_TRUE.
    const bool taken = rt_.pop_flag() != 1;
    rt_.break_poll();
    return taken;
}

int ValueInterface::COMPUTED_JUMP(SymbolId x, std::int16_t n) {
    const std::int16_t v = value_as_short(rt_, x);
    // Gives a zero-based target: with n = 3, value 2 yields 1, while 0 or 4 yields 3, meaning no
    // target matched.
    return (v >= 1 && v <= n) ? v - 1 : n;
}

// --- arithmetic

void ValueInterface::arithmetic(Arithmetic op, Operand& source, SymbolId destination) {
    // Computes destination op source and stores it back through the same operand: Subtract with
    // destination 10 and source 3 leaves 7.
    Operand d;
    build_operand(rt_, destination, Access::ReadWrite, d);
    const int c = d.cls;
    // The destination's class chooses the working type; the destination is read first.
    if (is_long_class(c)) {
        // Unsigned arithmetic makes overflow wrap: 2147483647 + 1 gives -2147483648. Dividing by 0
        // gives 0, and INT32_MIN / -1, undefined in C++, is answered with INT32_MIN.
        const auto b = static_cast<std::uint32_t>(as_long(rt_, d));
        const auto a = static_cast<std::uint32_t>(as_long(rt_, source));
        std::int32_t r;
        if (op == Arithmetic::Add) r = static_cast<std::int32_t>(b + a);
        else if (op == Arithmetic::Subtract) r = static_cast<std::int32_t>(b - a);
        else if (a == 0 || (static_cast<std::int32_t>(b) == INT32_MIN && static_cast<std::int32_t>(a) == -1))
            r = a == 0 ? 0 : INT32_MIN;
        else r = static_cast<std::int32_t>(b) / static_cast<std::int32_t>(a);
        Operand result = inline_long(r);
        assign(rt_, result, d);
    } else if (is_short_class(c) || is_byte_class(c)) {
        // Bytes are computed as shorts too; 32767 + 1 wraps to -32768. The division itself runs in
        // int, so -32768 / -1 is defined and narrows back to -32768.
        const auto b = static_cast<std::uint16_t>(as_short(rt_, d));
        const auto a = static_cast<std::uint16_t>(as_short(rt_, source));
        std::int16_t r;
        if (op == Arithmetic::Add) r = static_cast<std::int16_t>(static_cast<std::uint16_t>(b + a));
        else if (op == Arithmetic::Subtract) r = static_cast<std::int16_t>(static_cast<std::uint16_t>(b - a));
        else if (a == 0) r = 0;
        else r = static_cast<std::int16_t>(static_cast<std::int16_t>(b) / static_cast<std::int16_t>(a));
        Operand result = inline_short(r);
        assign(rt_, result, d);
    } else {
        // All remaining classes work in double. A zero divisor gives 0 directly, so it does not
        // count as a floating point failure.
        const double b = as_real(rt_, d);
        const double a = as_real(rt_, source);
        double r;
        if (op == Arithmetic::Add) r = b + a;
        else if (op == Arithmetic::Subtract) r = b - a;
        else r = a == 0 ? 0.0 : b / a;
        // Overflow to infinity is the library's failure: 0, or fatal with option M.
        if (!std::isfinite(r)) r = floating_point_failure(rt_);
        Operand result = inline_real(r);
        assign(rt_, result, d);
    }
}

void ValueInterface::ADD(SymbolId a, SymbolId b) {
    Operand s;
    build_operand(rt_, a, Access::Read, s);
    arithmetic(Arithmetic::Add, s, b);
}

void ValueInterface::ADD_TO_TOP(SymbolId a) { ADD(a, kLongTop); }

void ValueInterface::ADD_LITERAL_TO_TOP(std::int16_t literal) {
    Operand s = inline_short(literal);
    arithmetic(Arithmetic::Add, s, kLongTop);
}

// The second id is the one changed: b becomes b - a.
void ValueInterface::SUBTRACT(SymbolId a, SymbolId b) {
    Operand s;
    build_operand(rt_, a, Access::Read, s);
    arithmetic(Arithmetic::Subtract, s, b);
}

void ValueInterface::SUBTRACT_FROM_TOP(SymbolId a) { SUBTRACT(a, kLongTop); }

void ValueInterface::DIVIDE_REAL_TOP(SymbolId a) {
    Operand s;
    build_operand(rt_, a, Access::Read, s);
    arithmetic(Arithmetic::Divide, s, kRealTop);
}

void ValueInterface::INCREMENT(SymbolId a) {
    Operand one = inline_short(1);
    arithmetic(Arithmetic::Add, one, a);
}

void ValueInterface::DECREMENT(SymbolId a) {
    Operand one = inline_short(1);
    arithmetic(Arithmetic::Subtract, one, a);
}

void ValueInterface::INCREMENT_TOP() {
    if (rt_.longs.empty()) rt_.fatal(error::kLongStackEmpty, "");
    auto& t = rt_.longs.top();
    // The unsigned step makes the largest long wrap to the smallest instead of overflowing.
    t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) + 1u);
}

void ValueInterface::DECREMENT_TOP() {
    if (rt_.longs.empty()) rt_.fatal(error::kLongStackEmpty, "");
    auto& t = rt_.longs.top();
    t = static_cast<std::int32_t>(static_cast<std::uint32_t>(t) - 1u);
}

void ValueInterface::NEGATE_TOP() {
    if (rt_.longs.empty()) rt_.fatal(error::kLongStackEmpty, "");
    auto& t = rt_.longs.top();
    // Subtracting from unsigned 0 keeps INT32_MIN defined: it negates to itself.
    t = static_cast<std::int32_t>(0u - static_cast<std::uint32_t>(t));
}

// --- texts

void ValueInterface::CONCATENATE(SymbolId a) {
    std::string top = rt_.pop_string();
    top += value_as_text(rt_, a);
    // push_string cuts the joined text at 255 characters: a top of 200 plus 100 more keeps only 55
    // of the addition.
    rt_.push_string(top);
}

void ValueInterface::CONCATENATE_PAIR() {
    // t was pushed last: "AB" and then "CD" gives "ABCD" here and "CDAB" in the reversed form.
    const std::string t = rt_.pop_string();
    const std::string s = rt_.pop_string();
    rt_.push_string(s + t);
}

void ValueInterface::CONCATENATE_PAIR_REVERSED() {
    const std::string t = rt_.pop_string();
    const std::string s = rt_.pop_string();
    rt_.push_string(t + s);
}

// --- counted loops

void ValueInterface::LOOP_STEP(SymbolId limit, SymbolId step, SymbolId variable) {
    // Pushes 1 when the loop is over, else 0. With start 1, limit 3 and no step, the first pass
    // tests 1 unchanged, later ones 2, 3 and 4; 4 > 3 ends the loop and the variable stays at 4.
    // Limit and step are read anew on each pass, so changes made in the body take effect.
    Operand v;
    build_operand(rt_, variable, Access::ReadWrite, v);
    const int c = v.cls;
    const bool in_reals = c <= vc::kReal || is_text_class(c);
    // Only the top flag tells the passes apart; a marker still lying there would make the step be
    // skipped.
    const bool first_pass = !rt_.flags.empty() && rt_.flags.top() == 0xFF;
    if (in_reals) {
        const double lim = value_as_real(rt_, limit);
        const double st = step == kNoSymbol ? 1.0 : value_as_real(rt_, step);
        double value = as_real(rt_, v);
        if (first_pass) {
            rt_.flags.drop();
        } else {
            value += st;
            Operand sum = inline_real(value);
            assign(rt_, sum, v);
        }
        push_flag_if(st > 0 ? value > lim : value < lim);
    } else {
        const std::int32_t lim = value_as_long(rt_, limit);
        const std::int32_t st = step == kNoSymbol ? 1 : value_as_long(rt_, step);
        std::int32_t value = as_long(rt_, v);
        if (first_pass) {
            rt_.flags.drop();
        } else {
            value = static_cast<std::int32_t>(static_cast<std::uint32_t>(value) + static_cast<std::uint32_t>(st));
            Operand sum = inline_long(value);
            assign(rt_, sum, v);
        }
        // A step of 0 is tested like a negative one: the loop is over once the value is below the
        // limit.
        push_flag_if(st > 0 ? value > lim : value < lim);
    }
}

// --- procedure calls

void ValueInterface::CALL_PROCEDURE(FrameKind kind, SymbolId procedure, std::span<const SymbolId> arguments) {
    rt_.call_procedure(kind, procedure, arguments);
}

void ValueInterface::RETURN(bool literal, std::int16_t value) { rt_.do_return(literal, value); }

// --- the stop dialog

void ValueInterface::STOP_PROGRAM(SymbolId message) {
    std::string text = "NO REASON GIVEN";
    if (message != kNoSymbol) {
        text = value_as_text(rt_, message);
        // The longest text that gets quotes has 251 characters and becomes 253.
        if (text.size() < 252) text = "'" + text + "'";
    }
    // With this option the statement has no further effect and the program runs on. Otherwise,
    // without screen hooks, the run ends with exit code 0.
    if (rt_.options.no_stop_dialog) return;
    const bool resume = rt_.screen_hooks ? rt_.screen_hooks->stop_dialog(text) : false;
    if (!resume) rt_.end_run(0);
}

}  // namespace velmora::frame
