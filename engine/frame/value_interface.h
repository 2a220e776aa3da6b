#pragma once
#include <cstdint>
#include <span>

#include "engine/frame/descriptor_table.h"

namespace velmora::frame {

class Runtime;
struct Operand;
enum class FrameKind : std::uint8_t;

// The operations procedures compute with. Arguments are symbol ids unless
// named `literal`; -1 is an omitted argument. "Top" is the long-stack top.
// The jumps return whether the jump placed after the call is taken.
class ValueInterface {
public:
    explicit ValueInterface(Runtime& rt) : rt_(rt) {}

    // --- assignment and the stacks
    void ASSIGN(SymbolId source, SymbolId destination);
    void ASSIGN_LITERAL(std::int16_t literal, SymbolId destination);
    void PUSH_LONG(SymbolId x);
    void PUSH_LONG_LITERAL(std::int16_t literal);
    void PUSH_REAL(SymbolId x);
    void PUSH_STRING(SymbolId x);
    void POP_LONG(SymbolId x);
    void POP_REAL(SymbolId x);
    void POP_STRING(SymbolId x);
    std::int32_t POP_LONG_VALUE();
    void DUPLICATE_LONG();

    // --- comparisons, truth and flags
    void COMPARE(SymbolId a, SymbolId b);
    void COMPARE_LITERAL(SymbolId a, std::int16_t literal);
    void COMPARE_LONG_TOP(std::int16_t literal);
    void COMPARE_LONG_PAIR();
    void COMPARE_STRING_TOP(SymbolId a);
    void TEST_VALUE(SymbolId x);  // "test"; TEST would clash with test frameworks
    void TEST_LONG_TOP();
    void TEST_STRING_TOP();
    void EQUAL();
    void LESS();
    void GREATER();
    void NOT_EQUAL();
    void LESS_OR_EQUAL();
    void AND();
    void OR();
    void NOT();
    void LOOP_MARKER();

    // --- jumps (each test is followed by the break poll)
    bool JUMP_IF_TRUE();
    bool JUMP_UNLESS_TRUE();
    // The jump entry continued through: v - 1 for 1 <= v <= n, else n (the default).
    int COMPUTED_JUMP(SymbolId x, std::int16_t n);

    // --- arithmetic
    void ADD(SymbolId a, SymbolId b);  // b = b + a
    void ADD_TO_TOP(SymbolId a);
    void ADD_LITERAL_TO_TOP(std::int16_t literal);
    void SUBTRACT(SymbolId a, SymbolId b);  // b = b - a
    void SUBTRACT_FROM_TOP(SymbolId a);
    void DIVIDE_REAL_TOP(SymbolId a);
    void INCREMENT(SymbolId a);
    void DECREMENT(SymbolId a);
    void INCREMENT_TOP();
    void DECREMENT_TOP();
    void NEGATE_TOP();

    // --- texts
    void CONCATENATE(SymbolId a);
    void CONCATENATE_PAIR();
    void CONCATENATE_PAIR_REVERSED();

    // --- counted loops; pushes flag 1 when the loop is finished
    void LOOP_STEP(SymbolId limit, SymbolId step, SymbolId variable);

    // --- the stop dialog with a message (-1: "NO REASON GIVEN")
    void STOP_PROGRAM(SymbolId message = kNoSymbol);

    // --- procedure calls (the frame's, with the parameters bound by this layer)
    void CALL_PROCEDURE(FrameKind kind, SymbolId procedure, std::span<const SymbolId> arguments = {});
    // literal: value is a literal short; otherwise a symbol id (-1: no value).
    void RETURN(bool literal = false, std::int16_t value = kNoSymbol);

    // --- built-in functions (each pushes its result)
    void CENTRED_TEXT(SymbolId text, SymbolId width = kNoSymbol);
    void TEXT_LENGTH(SymbolId text);
    void SUBSTRING(SymbolId text, SymbolId start = kNoSymbol, SymbolId length = kNoSymbol);
    void CLIPPED_TEXT(SymbolId text);
    void CLEAR_VALUE(SymbolId variable, SymbolId direction = kNoSymbol);
    void UNFORMAT(SymbolId value, SymbolId picture = kNoSymbol);
    void TODAYS_DATE();

private:
    enum class Arithmetic { Add, Subtract, Divide };
    void arithmetic(Arithmetic op, Operand& source, SymbolId destination);
    void push_flag_if(bool condition);
    void clear_descriptor(const Descriptor& d, DescriptorTable* data_area, int direction);
    void clear_operand(Operand& target, int direction);

    Runtime& rt_;
};

}  // namespace velmora::frame
