/*
 * Checks how the arguments of a call reach the declared parameters, by value with conversion or as
 * a reference, and how RETURN converts a result and clears up the stacks. Each test declares
 * procedures and global symbols through Binding, loads the program, gives the procedures bodies
 * and calls them. Checks inside a body see the bound parameters; checks after the call see what
 * the return left behind. A fatal error surfaces as RunEnded, with its code and context in
 * last_fatal.
 */
#include "engine/frame/parameter_binding.h"

#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <vector>

#include "app/templates/program_builder.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/runtime.h"
#include "engine/frame/value_interface.h"
#include "platform/headless/headless_platform.h"

using namespace velmora::frame;
using velmora::app::ProgramBuilder;

namespace {

// What a parameter is declared as.
enum class Param { Long, String, Real, Ref, RefLong };

// A program whose main module calls procedures with declared parameters.
class Binding {
public:
    // What a test needs to look into a callee: its table, the ids of its parameters, and
    // passed_flags, an offset into the table's data. The body may be set after loading, since it
    // is looked up at the call.
    struct Procedure {
        SymbolId id = kNoSymbol;
        DescriptorTable* table = nullptr;
        std::vector<SymbolId> params;
        std::uint32_t passed_flags = 0;
        std::function<void()> body;
    };

    // Declares a procedure; its body runs when it is called.
    Procedure& procedure(const std::string& name, const std::vector<Param>& params) {
        // Held by pointer because the lambda below and the tests keep references to the Procedure,
        // which growth of the vector must not move.
        procs_.push_back(std::make_unique<Procedure>());
        Procedure& p = *procs_.back();
        auto m = pb_.add_procedure(name, [&p] { if (p.body) p.body(); }, static_cast<std::uint8_t>(params.size()));
        p.id = m.procedure;
        p.table = m.table;
        TableBuilder t(*m.table);
        // Bytes 4 to 6 of entry 0 give the offset of the passed flags, one byte per parameter.
        p.passed_flags = get_offset24(m.table->entry(0) + 4);
        for (std::size_t i = 0; i < params.size(); ++i) {
            SymbolId id = kNoSymbol;
            switch (params[i]) {
                case Param::Long: id = t.long_variable(t.data(4)); break;
                case Param::String: id = t.string_variable(t.data(5), 5); break;
                case Param::Real: id = t.real_variable(t.data(8)); break;
                case Param::Ref:
                case Param::RefLong:
                    id = t.reference_parameter(t.data(16));
                    // Byte 4 of the reference's descriptor names the kind it insists on; a plain
                    // Ref is left as the builder made it and takes a string as well as a long.
                    if (params[i] == Param::RefLong) m.table->entries[id_offset(id) + 4] = kind::kLongVariable;
                    break;
            }
            // Entry 0 lists the parameter ids from byte 7, two bytes each, so the third sits at
            // byte 11. The id is known only once the variable has been added.
            t.patch16(0, 7 + 2 * static_cast<int>(i), static_cast<std::uint16_t>(id));
            p.params.push_back(id);
        }
        return p;
    }
    TableBuilder global() { return TableBuilder(pb_.global().table()); }
    void load() {
        rt.load(pb_.finish());
        g = &rt.global_table();
    }

    // 0 stands for a normal return, which lets a table of cases list 0 where no error is expected.
    int fatal_code(const std::function<void()>& f) {
        try {
            f();
        } catch (const RunEnded&) {
            return rt.last_fatal.code;
        }
        return 0;
    }
    std::int32_t long_at(SymbolId id) { return static_cast<std::int32_t>(get32(rt.resolve(id).data_address(1))); }
    // Takes the declared length from byte 4 of the descriptor, so trailing blanks are part of the
    // result.
    std::string string_at(SymbolId id) {
        Descriptor d = rt.resolve(id);
        return std::string(reinterpret_cast<const char*>(d.data_address(1)), d.bytes[4]);
    }
    std::vector<int> passed(const Procedure& p) {
        std::vector<int> f;
        for (std::size_t i = 0; i < p.params.size(); ++i) f.push_back(p.table->data[p.passed_flags + i]);
        return f;
    }
    void call(const Procedure& p, std::vector<SymbolId> args, FrameKind kind = FrameKind::Procedure) {
        rt.call_procedure(kind, p.id, args);
    }

    ProgramBuilder pb_;
    std::vector<std::unique_ptr<Procedure>> procs_;
    // hp, rt and vi must keep this order: rt is built from hp and vi from rt.
    velmora::platform::HeadlessPlatform hp{"/tmp"};
    Runtime rt{hp.platform()};
    ValueInterface vi{rt};
    DescriptorTable* g = nullptr;
};

}  // namespace

TEST(ParameterBinding, ValueParametersTakeTheArgumentsValues) {
    Binding b;
    auto& p = b.procedure("P", {Param::Long, Param::String, Param::Real});
    auto gb = b.global();
    const SymbolId text = gb.string_constant("12.75");
    const SymbolId l = gb.long_variable(gb.data(4));
    b.load();
    put32(b.rt.resolve(l).data_address(1), static_cast<std::uint32_t>(-42));
    std::int32_t got_long = 0;
    std::string got_string;
    double got_real = 0;
    // The ids in params belong to the callee's table, so they are read in the body while that
    // module is current and carried out in locals.
    p.body = [&] {
        got_long = value_as_long(b.rt, p.params[0]);
        got_string = b.string_at(p.params[1]);
        got_real = value_as_real(b.rt, p.params[2]);
        EXPECT_EQ(b.passed(p), (std::vector<int>{1, 1, 1}));
    };
    b.rt.push_real(-2.5);
    b.call(p, {text, l, kRealTop});
    EXPECT_EQ(got_long, 12);                  // the text converted for a long
    EXPECT_EQ(got_string, "-42  ");           // the caller's long as text
    EXPECT_EQ(got_real, -2.5);                // popped from the real stack
    EXPECT_TRUE(b.rt.reals.empty());
    EXPECT_TRUE(b.rt.frames.empty());
}

TEST(ParameterBinding, MissingArgumentsAndTooMany) {
    {
        Binding b;
        auto& p = b.procedure("P", {Param::Long, Param::String, Param::Ref});
        b.load();
        // Fills the data with 0x55 first, so the zero, the blanks and the cleared flags below must
        // have been written by the call.
        std::memset(p.table->data.data(), 0x55, p.table->data.size());
        p.body = [&] {
            EXPECT_EQ(value_as_long(b.rt, p.params[0]), 0);
            EXPECT_EQ(b.string_at(p.params[1]), "     ");
            EXPECT_EQ(b.passed(p), (std::vector<int>{0, 0, 0}));
            // A missing reference is no error at the call; it becomes fatal when the parameter is
            // read.
            EXPECT_EQ(b.fatal_code([&] { value_as_long(b.rt, p.params[2]); }), error::kParameterNotPassed);
        };
        b.call(p, {});
    }
    {
        Binding b;
        auto& p = b.procedure("P", {Param::Long});
        auto gb = b.global();
        const SymbolId c = gb.long_constant(1);
        b.load();
        EXPECT_EQ(b.fatal_code([&] { b.call(p, {c, c}); }), error::kIncorrectParameterCount);
        EXPECT_EQ(b.rt.last_fatal.context, "1 DEFINED - 2 PASSED");
    }
}

TEST(ParameterBinding, ReferenceParametersWriteTheCallersVariable) {
    Binding b;
    auto& p = b.procedure("P", {Param::RefLong, Param::Ref});
    auto gb = b.global();
    const SymbolId l = gb.long_variable(gb.data(4));
    const SymbolId s = gb.string_variable(gb.data(3), 3);
    b.load();
    p.body = [&] {
        // Both writes land in the caller: -77 goes to l, and is then read back through the first
        // reference and stored in s as text.
        b.vi.ASSIGN_LITERAL(-77, p.params[0]);
        b.vi.ASSIGN(p.params[0], p.params[1]);
    };
    b.call(p, {l, s});
    EXPECT_EQ(b.long_at(l), -77);
    EXPECT_EQ(b.string_at(s), "-77");
}

TEST(ParameterBinding, ConstantsByReferenceAreCopiesOnTheStacks) {
    Binding b;
    auto& p = b.procedure("P", {Param::Ref, Param::Ref, Param::Ref});
    auto gb = b.global();
    const SymbolId c = gb.short_constant(5), r = gb.real_constant(1.5), t = gb.string_constant("AB");
    b.load();
    p.body = [&] {
        EXPECT_EQ(b.rt.longs.size(), 1u);
        EXPECT_EQ(b.rt.reals.size(), 1u);
        EXPECT_EQ(b.rt.strings.size(), 1u);
        b.vi.INCREMENT(p.params[0]);
        EXPECT_EQ(value_as_long(b.rt, p.params[0]), 6);
        EXPECT_EQ(value_as_real(b.rt, p.params[1]), 1.5);
        EXPECT_EQ(value_as_text(b.rt, p.params[2]), "AB");
    };
    b.call(p, {c, r, t});
    EXPECT_TRUE(b.rt.longs.empty());  // RETURN popped the copies
    EXPECT_TRUE(b.rt.reals.empty());
    EXPECT_TRUE(b.rt.strings.empty());
    // A short constant holds its value in the descriptor itself, at bytes 1 and 2.
    EXPECT_EQ(static_cast<std::int16_t>(get16(b.rt.resolve(c).bytes + 1)), 5);  // the constant is untouched
}

TEST(ParameterBinding, StackValuesByValueAndByReference) {
    Binding b;
    auto& p = b.procedure("P", {Param::Long, Param::Ref, Param::Long});
    b.load();
    b.rt.push_long(99);  // the caller's own
    b.rt.push_long(10);
    b.rt.push_long(20);
    b.rt.push_long(30);
    p.body = [&] {
        EXPECT_EQ(value_as_long(b.rt, p.params[2]), 30);  // popped: it was the top
        EXPECT_EQ(value_as_long(b.rt, p.params[1]), 20);  // the element itself
        EXPECT_EQ(value_as_long(b.rt, p.params[0]), 10);  // read below the bound element
        b.vi.ASSIGN_LITERAL(21, p.params[1]);
        EXPECT_EQ(b.rt.longs.at(2), 21);
    };
    // Binding starts with the last argument: it takes 30, the reference binds to the 20 then on
    // top, and the first gets 10. The return clears these and leaves 99.
    b.call(p, {kLongTop, kLongTop, kLongTop});
    ASSERT_EQ(b.rt.longs.size(), 1u);
    EXPECT_EQ(b.rt.longs.top(), 99);
}

TEST(ParameterBinding, TypeChecksAndWrongArguments) {
    const struct {
        const char* what;
        Param param;
        int argument;  // 0 string variable, 1 long variable, 2 stack, 3 file, 4 picture, 5 long constant
        int code;
        const char* context;
    } cases[] = {
        {"typed reference, string", Param::RefLong, 0, error::kParameterTypeMismatch, "PARAMETER 2"},
        {"typed reference, long", Param::RefLong, 1, 0, ""},
        {"typed reference, stack value", Param::RefLong, 2, error::kParameterTypeMismatch, "PARAMETER 2"},
        {"typed reference, constant", Param::RefLong, 5, error::kParameterTypeMismatch, "PARAMETER 2"},
        {"untyped reference, file", Param::Ref, 3, 0, ""},
        {"value, file", Param::Long, 3, error::kParameterExpected, ""},
        {"reference, picture", Param::Ref, 4, error::kParameterTypeMismatch, "PARAMETER 2"},
    };
    for (const auto& c : cases) {
        Binding b;
        auto& p = b.procedure("P", {Param::Long, c.param});
        auto gb = b.global();
        std::vector<std::uint8_t> file(12, 0);
        file[0] = kind::kFile;
        // The order must match the numbers in the case table's argument field.
        const SymbolId args[] = {gb.string_variable(gb.data(2), 2), gb.long_variable(gb.data(4)), kLongTop,
                                 gb.add(file), gb.add(picture_descriptor("P##P")), gb.long_constant(3)};
        const SymbolId first = gb.long_constant(1);
        b.load();
        b.rt.push_long(4);
        bool ran = false;
        p.body = [&] { ran = true; };
        // The first argument is a plain long constant that binds without trouble, so where the
        // context names a parameter it is the second.
        EXPECT_EQ(b.fatal_code([&] { b.call(p, {first, args[c.argument]}); }), c.code) << c.what;
        EXPECT_EQ(ran, c.code == 0) << c.what;
        if (c.code != 0) {
            EXPECT_EQ(b.rt.last_fatal.context, c.context) << c.what;
        }
    }
}

TEST(ParameterBinding, NonValueObjectsAndReferencesArePassedOn) {
    Binding b;
    auto& inner = b.procedure("INNER", {Param::Ref, Param::Long});
    auto& outer = b.procedure("OUTER", {Param::Ref, Param::Ref});
    auto gb = b.global();
    const SymbolId l = gb.long_variable(gb.data(4));
    std::vector<std::uint8_t> file(12, 0);
    file[0] = kind::kFile;
    const SymbolId f = gb.add(file);
    b.load();
    VariableRef seen;
    outer.body = [&] {
        // A reference parameter's own data holds a VariableRef; this copy is compared with the
        // file's id after the call.
        seen = VariableRef::load(b.rt.resolve(outer.params[1]).data_address(1));
        // Its own reference parameter passed on; -5 passes a popped reference's value.
        const Descriptor target = b.rt.resolve(l);
        // Builds a reference to l by hand and pushes it; passed to a value parameter, it delivers
        // what l holds at that moment.
        b.rt.push_reference(VariableRef{target.offset, target.data_offset(1), 0, 0});
        b.call(inner, {outer.params[0], kReferenceTop});
    };
    std::int32_t by_value = -1;
    inner.body = [&] {
        // Writes l through outer's reference before reading the second parameter, which still
        // gives the 0 taken at binding.
        b.vi.ASSIGN_LITERAL(123, inner.params[0]);
        by_value = value_as_long(b.rt, inner.params[1]);
    };
    b.call(outer, {l, f});
    EXPECT_EQ(b.long_at(l), 123);
    EXPECT_EQ(by_value, 0);  // read before the write
    EXPECT_EQ(seen.descriptor, id_offset(f));
    EXPECT_EQ(seen.table, 0u);
    EXPECT_TRUE(b.rt.frames.empty());

    // The caller's own reference parameter cannot go to a value parameter.
    Binding c;
    auto& in2 = c.procedure("IN", {Param::Long});
    auto& out2 = c.procedure("OUT", {Param::Ref});
    c.load();
    // OUT itself gets no argument, yet the error is kParameterExpected and not the
    // kParameterNotPassed that reading a missing reference gives.
    out2.body = [&] { c.call(in2, {out2.params[0]}); };
    EXPECT_EQ(c.fatal_code([&] { c.call(out2, {}); }), error::kParameterExpected);
}

// Arguments resolve in the caller's tables, not the callee's.
TEST(ParameterBinding, ArgumentsResolveInTheCallersModule) {
    Binding b;
    auto& callee = b.procedure("CALLEE", {Param::Long, Param::Long});
    auto& caller = b.procedure("CALLER", {Param::Long, Param::Long});
    b.load();
    // Both tables have long variables at the same offsets: the caller's hold 5 and 6.
    put32(caller.table->data_at(get_offset24(caller.table->entry(id_offset(caller.params[0])) + 1)), 5);
    put32(caller.table->data_at(get_offset24(caller.table->entry(id_offset(caller.params[1])) + 1)), 6);
    // Equal ids in both tables are the point of the test: looked up in the callee's table, they
    // would find its own longs and not the 5 and 6.
    ASSERT_EQ(caller.params[0], callee.params[0]);
    std::vector<std::int32_t> got;
    std::size_t frames_inside = 0;
    caller.body = [&] { b.call(callee, {caller.params[1], caller.params[0]}); };
    callee.body = [&] {
        got = {value_as_long(b.rt, callee.params[0]), value_as_long(b.rt, callee.params[1])};
        frames_inside = b.rt.frames.size();
    };
    b.rt.push_long(5);
    b.rt.push_long(6);
    b.call(caller, {kLongTop, kLongTop});
    EXPECT_EQ(got, (std::vector<std::int32_t>{6, 5}));
    EXPECT_EQ(frames_inside, 2u);  // no argument-evaluation frame left behind
}

TEST(ParameterBinding, MemoryTablesByValueAndByReference) {
    Binding b;
    auto& p = b.procedure("P", {Param::String, Param::Ref});
    auto gb = b.global();
    const auto at = gb.data(std::vector<std::uint8_t>{'A', 'B', 'C', 'D'});
    // Sets up the descriptor by hand: kind at byte 0, offset of the four letters at 1, their
    // length at 4, and the offset of a 16-byte area at 8.
    std::vector<std::uint8_t> table(11, 0);
    table[0] = kind::kMemoryTable;
    put_offset24(table.data() + 1, at);
    put16(table.data() + 4, 4);
    put_offset24(table.data() + 8, gb.data(16));
    const SymbolId mt = gb.add(table);
    b.load();
    VariableRef ref;
    std::string text;
    p.body = [&] {
        text = b.string_at(p.params[0]);
        ref = VariableRef::load(b.rt.resolve(p.params[1]).data_address(1));
    };
    // The same table goes to both: by value its four characters are padded to five, by reference
    // the parameter holds the table's descriptor offset.
    b.call(p, {mt, mt});
    EXPECT_EQ(text, "ABCD ");
    EXPECT_EQ(ref.descriptor, id_offset(mt));
}

TEST(Return, ValueConvertedByFrameKind) {
    const struct {
        FrameKind kind;
        bool literal;
        int value;  // literal, or 0 for the real variable holding 3.99
        const char* expect;
    } cases[] = {
        {FrameKind::LongFunction, false, 0, "long 3"},
        {FrameKind::RealFunction, true, -4, "real -4"},
        {FrameKind::StringFunction, false, 0, "string 3.99"},
        {FrameKind::StringFunction, true, 12, "string 12"},
        {FrameKind::Procedure, false, 0, "nothing"},
    };
    for (const auto& c : cases) {
        Binding b;
        auto& p = b.procedure("F", {});
        TableBuilder local(*p.table);
        // Placed in the procedure's own table before loading, so RETURN has to read the value in
        // the callee's module.
        double v = 3.99;
        const auto at = local.data(8);
        std::memcpy(p.table->data_at(at), &v, 8);
        const SymbolId r = local.real_variable(at);
        b.load();
        // RETURN's second argument is a literal or a symbol id, as the first one says. As a long,
        // 3.99 is cut to 3 and not rounded to 4.
        p.body = [&] { b.vi.RETURN(c.literal, static_cast<std::int16_t>(c.literal ? c.value : r)); };
        b.vi.CALL_PROCEDURE(c.kind, p.id);
        std::string got = "nothing";
        // The first stack that is not empty names the result, so a value on the wrong stack
        // changes the text; a procedure must leave all three empty.
        if (!b.rt.longs.empty()) got = "long " + std::to_string(b.rt.pop_long());
        else if (!b.rt.reals.empty()) got = "real " + convert::real_text(b.rt.pop_real());
        else if (!b.rt.strings.empty()) got = "string " + b.rt.pop_string();
        EXPECT_EQ(got, c.expect);
    }
}

TEST(Return, WithoutAFrameEndsTheProgramNormally) {
    Binding b;
    b.load();
    try {
        b.vi.RETURN(true, 5);
        ADD_FAILURE() << "the run goes on";
    } catch (const RunEnded& e) {
        EXPECT_EQ(e.exit_code, 0);
        EXPECT_EQ(b.rt.error_code, error::kNormalEnd);
    }
}
