/*
 * Assigns values between the engine's storage classes and checks what arrives, from single
 * conversions through pictures, screen fields, references and stacks to a loop over each pair of
 * classes. Most tests pass symbol ids to vi.ASSIGN; an id becomes an Operand with a class, a
 * length and a place, and the two classes select the conversion. The whole-matrix test builds
 * operands itself, because inline values have no symbol. Reading a stack id pops and writing one
 * pushes, so stack sizes are checked along with values.
 */
#include "engine/frame/conversion_matrix.h"

#include <cmath>
#include <map>
#include <random>

#include "engine/frame/packed_decimal.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "tests/engine/frame/values_fixture.h"

using namespace velmora::frame;
using velmora::frame::testing::ValuesTest;

namespace {

enum class Src { Real, Long, Text };

// One source value and the integers expected from it. src tells which of real, l and text is in
// use; the other two hold 0 or an empty text.
struct IntegerCase {
    Src src;
    double real;
    std::int32_t l;
    const char* text;
    std::int32_t to_long;
    std::int16_t to_short;
    std::uint8_t to_byte;
};

}  // namespace

// Numbers and texts into integers: truncation, the low bits and the sign bit.
TEST_F(ValuesTest, NumbersAndTextsIntoLongShortAndByte) {
    // A real loses its fraction, keeps the low bits that fit and then has its sign put into the
    // top bit of a long or short. So -32769, which is 0xFFFF7FFF, keeps 0x7FFF as a short and
    // becomes 0xFFFF, or -1, while 32768 keeps 0x8000 and has that bit cleared, which leaves 0. A
    // long is simply cut: 70000 - 65536 = 4464, and the low byte of 4464 is 112.
    const IntegerCase cases[] = {
        {Src::Real, 3.99, 0, "", 3, 3, 3},
        {Src::Real, -3.99, 0, "", -3, -3, 253},
        {Src::Long, 0, 300, "", 300, 300, 44},
        {Src::Long, 0, 70000, "", 70000, 4464, 112},
        {Src::Real, 70000, 0, "", 70000, 4464, 112},
        {Src::Long, 0, -70000, "", -70000, -4464, 144},
        {Src::Real, -70000, 0, "", -70000, -4464, 144},
        // 2^31 keeps its low 32 bits, then bit 31 takes the real's (positive) sign.
        {Src::Real, 2147483648.0, 0, "", 0, 0, 0},
        {Src::Real, 3e9, 0, "", 0x32D05E00, 0x5E00, 0},
        {Src::Real, -1.5, 0, "", -1, -1, 255},
        {Src::Real, 32768.0, 0, "", 32768, 0, 0},
        {Src::Real, -32769.0, 0, "", -32769, -1, 255},
        {Src::Real, 1e30, 0, "", 0, 0, 0},
        {Src::Text, 0, 0, "  12.7xyz", 12, 12, 12},
        {Src::Text, 0, 0, "1,234", 1, 1, 1},
        {Src::Text, 0, 0, "\t-42", -42, -42, 214},
        {Src::Text, 0, 0, "+7", 7, 7, 7},
        {Src::Text, 0, 0, "4294967297", 1, 1, 1},
        {Src::Text, 0, 0, "70000", 70000, 4464, 112},
        {Src::Text, 0, 0, "abc", 0, 0, 0},
        {Src::Text, 0, 0, "", 0, 0, 0},
        {Src::Text, 0, 0, "-", 0, 0, 0},
        {Src::Text, 0, 0, ".9", 0, 0, 0},
    };
    for (const auto& c : cases) {
        // A text variable is made exactly as long as its text, so no padding blanks take part in
        // the conversion.
        SymbolId src = c.src == Src::Real   ? real_var(c.real)
                       : c.src == Src::Long ? long_var(c.l)
                                            : string_var(static_cast<int>(std::strlen(c.text)), c.text);
        const SymbolId l = long_var(), s = short_var(), y = byte_var();
        vi.ASSIGN(src, l);
        vi.ASSIGN(src, s);
        vi.ASSIGN(src, y);
        // The unused one of the two numbers is 0, so their sum names the source value in the
        // message.
        const std::string what = c.src == Src::Text ? std::string("text '") + c.text + "'" : std::to_string(c.real + c.l);
        EXPECT_EQ(long_of(l), c.to_long) << what;
        EXPECT_EQ(short_of(s), c.to_short) << what;
        EXPECT_EQ(byte_of(y), c.to_byte) << what;
    }
}

// A text to a real: the first 32 characters, the longest number prefix.
TEST(TextToNumber, RealsFromText) {
    // An exponent without digits is left out, so "1e+" reads as 1. The forms "inf", "nan" and
    // "0x10" give 0 although strtod accepts them, so a text cannot be handed to strtod unchecked.
    // Leading blanks use up the 32 characters too: a 5 after 32 blanks is not seen.
    const struct {
        const char* text;
        double value;
    } cases[] = {
        {"  12.7xyz", 12.7}, {"1,234", 1},     {"1e5", 1e5},      {"1.5E+2", 150}, {"2e-3", 0.002},
        {"1e", 1},           {"1e+", 1},       {"-.5", -0.5},     {".", 0},        {"", 0},
        {"   ", 0},          {"+3", 3},        {"--3", 0},        {"12.7.3", 12.7}, {"  -0012.50  ", -12.5},
        {"inf", 0},          {"0x10", 0},      {"nan", 0},
        // Only the first 32 characters count.
        {"                                5", 0},
        {"1234567890123456789012345678901299", 12345678901234567890123456789012.0},
    };
    for (const auto& c : cases) EXPECT_DOUBLE_EQ(convert::text_to_real(c.text), c.value) << c.text;
}

// Numbers to text: longs as digits, reals with at most 14 significant digits.
TEST(NumberToText, ShortestRealText) {
    // The value 123456789012345 lies exactly halfway between two texts of fourteen digits and goes
    // to the even last digit, 4. Negative zero prints as "0", where printf would write "-0". The
    // sum 0.1 + 0.2 shows as "0.3" because its error lies beyond the fourteenth digit.
    const struct {
        double value;
        const char* text;
    } cases[] = {
        {1e20, "1e+20"},
        {1.5e20, "1.5e+20"},
        {12.5, "12.5"},
        {10, "10"},
        {-3.25, "-3.25"},
        {0.0001, "0.0001"},
        {0.00001, "1e-05"},
        {12345678901234.0, "12345678901234"},
        {123456789012345.0, "1.2345678901234e+14"},
        {0.1 + 0.2, "0.3"},
        {1.0 / 3.0, "0.33333333333333"},
        {-0.0, "0"},
        {2.0 / 3.0 * 1e-7, "6.6666666666667e-08"},
    };
    for (const auto& c : cases) EXPECT_EQ(convert::real_text(c.value), c.text) << c.value;
    // The smallest long has no positive counterpart in 32 bits, so its digits cannot be had by
    // negating it first. It is written as a difference because 2147483648 does not fit an int.
    EXPECT_EQ(convert::long_text(-2147483647 - 1), "-2147483648");
}

// Decimals round halves away from zero and print through their real value.
TEST_F(ValuesTest, DecimalsRoundAndPrint) {
    // digits counts the places before the point and places those after it. The first half byte is
    // the sign, 8 for negative, and the digits follow one to a half byte, in (digits + places) / 2
    // + 1 bytes. So -12.34 with 2 and 2 is 8, 1, 2, 3, 4 and a filling 0: three bytes, 81 23 40.
    const struct {
        double value;
        int digits, places;
        std::vector<std::uint8_t> bytes;
        const char* text;
    } cases[] = {
        {2.125, 5, 2, {0x00, 0x00, 0x02, 0x13}, "2.13"},  // odd digit count fills the last byte
        {2.125, 4, 2, {0x00, 0x00, 0x21, 0x30}, "2.13"},
        {-2.125, 5, 2, {0x80, 0x00, 0x02, 0x13}, "-2.13"},
        {-12.34, 2, 2, {0x81, 0x23, 0x40}, "-12.34"},  // even digit count: the last low half is 0
        {12.34, 3, 2, {0x00, 0x12, 0x34}, "12.34"},    // odd digit count
        {12.5, 3, 2, {0x00, 0x12, 0x50}, "12.5"},
        {0.005, 1, 2, {0x00, 0x01}, "0.01"},
        {-0.005, 1, 2, {0x80, 0x01}, "-0.01"},
        {0.004, 1, 2, {0x00, 0x00}, "0"},
        // A negative value that rounds to zero stores no sign: no negative zero.
        {-0.001, 3, 2, {0x00, 0x00, 0x00}, "0"},
        {-0.0, 3, 0, {0x00, 0x00}, "0"},
        {68674, 9, 0, {0x00, 0x00, 0x06, 0x86, 0x74}, "68674"},
        {7, 1, 0, {0x07}, "7"},
        {1234.5, 3, 0, {0x01, 0x23}, "123"},  // more integer digits than held: the leading ones
    };
    for (const auto& c : cases) {
        const SymbolId r = real_var(c.value);
        const SymbolId d = decimal_var(c.digits, c.places);
        const SymbolId s = string_var(12);
        vi.ASSIGN(r, d);
        EXPECT_EQ(bytes_of(d, c.bytes.size()), c.bytes) << c.value;
        vi.ASSIGN(d, s);
        // The destination is a fixed string of 12, so the expected text is filled up with blanks
        // to the same length.
        EXPECT_EQ(string_of(s), (std::string(c.text) + "            ").substr(0, 12)) << c.value;
    }
}

TEST_F(ValuesTest, DecimalToDecimalCopiesOrRounds) {
    const SymbolId a = decimal_var(3, 2), same = decimal_var(3, 2), fewer = decimal_var(3, 1), l = long_var();
    // -12.25 is exact in binary, so rounding it to one place further down meets a true half and
    // not a value slightly to one side.
    vi.ASSIGN(real_var(-12.25), a);
    vi.ASSIGN(a, same);
    EXPECT_EQ(bytes_of(same, 3), bytes_of(a, 3));
    vi.ASSIGN(a, fewer);
    EXPECT_EQ(bytes_of(fewer, 3), (std::vector<std::uint8_t>{0x80, 0x12, 0x30}));  // -12.3: the half goes away from zero
    // Into an integer the decimal is truncated and not rounded.
    vi.ASSIGN(a, l);
    EXPECT_EQ(long_of(l), -12);
    vi.ASSIGN(text_const("  99.999"), a);  // text through the real, rounded
    // The carry runs through all the nines into the hundreds, which the three integer digits can
    // still hold.
    EXPECT_EQ(bytes_of(a, 3), (std::vector<std::uint8_t>{0x01, 0x00, 0x00}));  // 100.00
}

// Texts, the stacks and fixed-length strings as destinations.
TEST_F(ValuesTest, TextDestinationsAndStacks) {
    const SymbolId s3 = string_var(3), s6 = string_var(6);
    vi.ASSIGN(text_const("ABCDEF"), s3);
    EXPECT_EQ(string_of(s3), "ABC");
    vi.ASSIGN(long_const(-5), s6);
    EXPECT_EQ(string_of(s6), "-5    ");
    vi.ASSIGN(s3, s6);
    EXPECT_EQ(string_of(s6), "ABC   ");
    vi.PUSH_STRING(s6);  // a class-15 source yields its whole length
    EXPECT_EQ(rt.pop_string(), "ABC   ");

    // Stack to the same stack: the value stays.
    rt.push_long(17);
    vi.ASSIGN(kLongTop, kLongTop);
    // The size is checked before top is read, so a value lost on the way fails the test instead of
    // reading an empty stack.
    ASSERT_EQ(rt.longs.size(), 1u);
    EXPECT_EQ(rt.longs.top(), 17);
    // Stack to another stack pops and pushes.
    vi.ASSIGN(kLongTop, kRealTop);
    EXPECT_TRUE(rt.longs.empty());
    EXPECT_EQ(rt.pop_real(), 17.0);
    rt.push_string("  12.7xyz");
    vi.ASSIGN(kStringTop, kRealTop);
    EXPECT_DOUBLE_EQ(rt.pop_real(), 12.7);
    EXPECT_TRUE(rt.strings.empty());

    // Strings on the stack hold at most 255 characters.
    vi.ASSIGN(b().group(b().data(300), 300, 0), kStringTop);
    // The group reads as a string of 300 characters, so the shorter length comes from the push and
    // not from the source.
    EXPECT_EQ(rt.pop_string().size(), 255u);
}

TEST_F(ValuesTest, ByteAndShortAreUnsignedAndSignedIntoWiderTypes) {
    const SymbolId l = long_var(), r = real_var(), s = string_var(6);
    vi.ASSIGN(byte_var(200), l);
    EXPECT_EQ(long_of(l), 200);
    vi.ASSIGN(short_var(-2), l);
    EXPECT_EQ(long_of(l), -2);
    vi.ASSIGN(short_var(-2), r);
    EXPECT_EQ(real_of(r), -2.0);
    vi.ASSIGN(byte_var(255), s);
    EXPECT_EQ(string_of(s), "255   ");
    // The text has exactly six characters, so it fills the destination with no blank left over.
    vi.ASSIGN(short_var(-32768), s);
    EXPECT_EQ(string_of(s), "-32768");
}

// Pictured strings format and deformat through their pictures.
TEST_F(ValuesTest, PicturedStrings) {
    auto t = b();
    const SymbolId pattern = t.add(picture_descriptor("P##/##P"));
    const SymbolId string_picture = t.add(picture_descriptor("@S5"));
    const SymbolId pictured = t.pictured_variable(t.data(5), pattern);
    const SymbolId other = t.pictured_variable(t.data(5), pattern);
    const SymbolId plain = t.pictured_variable(t.data(5), string_picture);
    // Taken after the last entry is added: the table may move while it grows.
    const std::uint8_t* record = rt.resolve(pattern).bytes + 1;

    // A string picture makes a plain string.
    Operand op = operand(rt, plain, Access::Read);
    EXPECT_EQ(op.cls, value_class::kString);
    EXPECT_EQ(op.length, 5u);
    EXPECT_EQ(operand(rt, pictured, Access::Read).cls, value_class::kPictured);

    // A number is formatted through the picture.
    vi.ASSIGN(long_const(1225), pictured);
    // The expected text is computed by format_picture from "1225", the number as text. The test
    // therefore checks that assignment takes the same route, whatever the details of the picture.
    const std::string shown = format_picture(record, "1225", rt.national);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data_of(pictured)), 5), shown.substr(0, 5));
    // Read as a number it is deformatted first.
    const SymbolId l = long_var();
    vi.ASSIGN(pictured, l);
    // Deformatting is given the current year. Both sides must take it from the runtime's own clock
    // to agree.
    EXPECT_EQ(long_of(l), convert::text_to_long(deformat_picture(record, shown, rt.national, rt.platform.clock.now().year)));
    // Read as a text it is the formatted text.
    const SymbolId s = string_var(5);
    vi.ASSIGN(pictured, s);
    EXPECT_EQ(string_of(s), shown.substr(0, 5));
    // A text is copied without formatting.
    vi.ASSIGN(text_const("ab"), other);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data_of(other)), 5), "ab   ");
    // Pictured to pictured: deformatted through the source's, formatted through the destination's.
    vi.ASSIGN(pictured, other);
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data_of(other)), 5),
              format_picture(record, deformat_picture(record, shown, rt.national, rt.platform.clock.now().year), rt.national).substr(0, 5));
}

// A whole number of fifteen digits, from a real or a decimal, keeps every
// digit through a picture: a phone number with its extension loses none.
TEST_F(ValuesTest, FifteenDigitsKeepTheirLastDigitThroughAPicture) {
    auto t = b();
    const SymbolId pattern = t.add(picture_descriptor("p(###)-###-#### ext #####p"));
    const SymbolId pictured = t.pictured_variable(t.data(24), pattern);
    const SymbolId d = decimal_var(15, 0);
    // The decimal is filled from the same real, so both sources in the loop hold an equal number
    // and must give one text.
    vi.ASSIGN(real_const(555987654300042.0), d);
    for (const SymbolId source : {real_const(555987654300042.0), d}) {
        vi.ASSIGN(source, pictured);
        // With fourteen digits the number would read 5.5598765430004e+14, and the final 2 of the
        // extension would be lost.
        EXPECT_EQ(std::string(reinterpret_cast<char*>(data_of(pictured)), 24), "(555)-987-6543 ext 00042");
    }
    // A fraction keeps the number-to-text rule's fourteen digits.
    const SymbolId wide = t.pictured_variable(t.data(18), t.add(picture_descriptor("number 18.2")));
    vi.ASSIGN(real_const(1234567890123.875), wide);
    // Thirteen integer digits leave room for one decimal, so .875 becomes .9 before the picture
    // adds its second place as 0.
    EXPECT_EQ(std::string(reinterpret_cast<char*>(data_of(wide)), 18), "  1234567890123.90");
}

namespace {

// A screen with one live field of width 6.
class FakeScreen final : public ScreenFieldAccess {
public:
    // A field is recognised by its offset in the table, and clearing live takes it off the screen
    // without changing the entry.
    bool field_live(const Descriptor& f) override { return live && f.offset == live_offset; }
    std::string read_field(const Descriptor&, std::size_t width) override { return cells.substr(0, width); }
    void write_field(const Descriptor&, std::string_view text) override {
        cells = std::string(text);
        ++writes;
    }
    bool live = true;
    std::uint16_t live_offset = 0;
    std::string cells = "  42  ";
    int writes = 0;
};

// Builds the raw table entry of a text field: kind in byte 0, attribute in byte 4, row in 5,
// column in 6 and width in the last byte. The test reads these back through the operand.
std::vector<std::uint8_t> text_field(std::uint8_t width) {
    std::vector<std::uint8_t> e(20, 0);
    e[0] = kind::kScreenTextField;
    e[4] = 0x1F;
    e[5] = 3;
    e[6] = 10;
    e[19] = width;
    return e;
}

}  // namespace

// A field off the current screen reads blank or 0 and ignores writes.
TEST_F(ValuesTest, ScreenFieldsThroughTheScreenInterface) {
    const SymbolId field = b().add(text_field(6));
    // Both destinations start with contents other than 0 and blanks, so the reads below must
    // really overwrite them.
    const SymbolId l = long_var(5), s = string_var(6, "xxxxxx");

    // No screen layer: never live.
    vi.ASSIGN(field, l);
    EXPECT_EQ(long_of(l), 0);
    vi.ASSIGN(field, s);
    EXPECT_EQ(string_of(s), "      ");
    vi.ASSIGN(long_const(9), field);  // ignored

    FakeScreen screen;
    // The offset is known only after the field has been added to the table.
    screen.live_offset = id_offset(field);
    rt.screen_fields = &screen;
    const Operand op = operand(rt, field, Access::Read);
    EXPECT_EQ(op.cls, value_class::kScreenField);
    EXPECT_EQ(op.row, 3);
    EXPECT_EQ(op.column, 10);
    // The attribute byte 0x1F is carried in the high half of the word, with the low half 0.
    EXPECT_EQ(op.attribute, 0x1F00);
    vi.ASSIGN(field, l);
    EXPECT_EQ(long_of(l), 42);
    vi.ASSIGN(long_const(-7), field);
    EXPECT_EQ(screen.cells, "-7    ");  // padded to the width

    screen.live = false;
    vi.ASSIGN(long_const(1), field);
    // Still the one write of -7: the assignment to the field that is no longer live did not reach
    // the screen.
    EXPECT_EQ(screen.writes, 1);
    vi.ASSIGN(field, l);
    // The cells still hold "-7    ", so the 0 comes from the liveness check and not from the
    // stored text.
    EXPECT_EQ(long_of(l), 0);
}

TEST(Operands, FatalErrorsOfOperandBuilding) {
    using velmora::frame::testing::ValuesEnv;
    // The ids -1 and -6 are refused as ids: the first means no symbol and the second lies just
    // below the reference id -5. An id past the end of the table is well formed and fails later,
    // as something that cannot be read. Writing to a constant or a picture fails because of the
    // kind of its entry.
    const struct {
        const char* what;
        std::function<void(ValuesEnv&)> call;
        int code;
    } cases[] = {
        {"id -1", [](ValuesEnv& e) { e.vi.ASSIGN(kNoSymbol, e.long_var()); }, error::kInvalidSymbol},
        {"id -6", [](ValuesEnv& e) { e.vi.ASSIGN(e.long_var(), -6); }, error::kInvalidSymbol},
        {"write a constant", [](ValuesEnv& e) { e.vi.ASSIGN(e.long_var(), e.long_const(1)); }, error::kNotWritable},
        {"write a picture", [](ValuesEnv& e) { e.vi.ASSIGN(e.long_var(), e.b().add(picture_descriptor("P##P"))); },
         error::kNotWritable},
        {"read a file",
         [](ValuesEnv& e) {
             std::vector<std::uint8_t> file(12, 0);
             file[0] = kind::kFile;
             e.vi.ASSIGN(e.b().add(file), e.long_var());
         },
         error::kNotReadable},
        {"read a module header", [](ValuesEnv& e) { e.vi.PUSH_LONG(e.b().add({kind::kModuleHeader, 0, 0, 0, 0xFF, 0xFF, 0xFF})); },
         error::kNotReadable},
        {"id past the table", [](ValuesEnv& e) { e.vi.PUSH_LONG(global_id(0x7000)); }, error::kNotReadable},
        {"unpassed reference",
         [](ValuesEnv& e) {
             // A default VariableRef is stored in the 16 bytes that the parameter entry points to.
             // Reading through such a reference is what counts as a parameter that was not passed.
             auto t = e.b();
             const auto at = t.data(16);
             VariableRef{}.store(e.g().data_at(at));
             e.vi.PUSH_LONG(t.reference_parameter(at));
         },
         error::kParameterNotPassed},
        {"empty long stack", [](ValuesEnv& e) { e.vi.ASSIGN(kLongTop, e.long_var()); }, error::kLongStackEmpty},
        {"empty real stack", [](ValuesEnv& e) { e.vi.ASSIGN(kRealTop, e.long_var()); }, error::kRealStackEmpty},
        {"empty string stack", [](ValuesEnv& e) { e.vi.ASSIGN(kStringTop, e.long_var()); }, error::kStringStackEmpty},
        {"empty reference stack", [](ValuesEnv& e) { e.vi.ASSIGN(kReferenceTop, e.long_var()); },
         error::kReferenceStackEmpty},
    };
    for (const auto& c : cases) {
        // Each case needs an environment of its own: the empty-stack cases depend on untouched
        // stacks, and no case may inherit the fatal error of the one before.
        ValuesEnv env;
        EXPECT_EQ(env.fatal_code([&] { c.call(env); }), c.code) << c.what;
    }
}

// A reference (-5 or a bound parameter) on a variable or a stack element.
TEST_F(ValuesTest, ReferencesToVariablesAndStackElements) {
    const SymbolId l = long_var(11);
    const Descriptor d = rt.resolve(l);
    // The reference names the variable by its table offset and its data by the offset stored in
    // the entry from byte 1 on, right after the kind byte.
    rt.push_reference(VariableRef{d.offset, d.data_offset(1), 0, 0});
    vi.PUSH_LONG(kReferenceTop);
    EXPECT_EQ(rt.pop_long(), 11);

    rt.push_long(5);
    rt.push_long(6);
    rt.push_reference(VariableRef{VariableRef::kLongElement, 0, VariableRef::kNone, VariableRef::kNone});
    vi.ASSIGN(long_const(99), kReferenceTop);  // writes the element in place
    EXPECT_EQ(rt.longs.at(0), 99);
    // Both longs are still there, so a write through the reference neither pops an element nor
    // pushes a new one.
    EXPECT_EQ(rt.longs.size(), 2u);

    rt.push_string("HELLO");
    rt.push_reference(VariableRef{VariableRef::kStringElement, 0, VariableRef::kNone, VariableRef::kNone});
    vi.ASSIGN(text_const("AB"), kReferenceTop);  // a string element is a fixed string of its length
    EXPECT_EQ(rt.pop_string(), "AB   ");
}

// Numbers into a numeric picture and back, through the matrix.
TEST_F(ValuesTest, NumbersThroughANumericPicture) {
    auto t = b();
    const SymbolId picture = t.add(picture_descriptor("number 10.2 [###,###.##]"));
    const SymbolId pictured = t.pictured_variable(t.data(10), picture);
    const SymbolId d = decimal_var(7, 2), l = long_var(), s = string_var(10);
    // The picture holds six integer digits and two decimals in ten cells. 1234567 needs seven
    // integer digits, so the cells fill with asterisks, which read back as 0. 0.005 is rounded to
    // 0.01 before it is laid out.
    const struct {
        SymbolId source;
        const char* shown;
        const char* back;  // the decimal read back, as text
    } cases[] = {
        {real_const(1234.5), "  1,234.50", "1234.5"},
        {long_const(0), "      0.00", "0"},
        {real_const(0.005), "      0.01", "0.01"},
        {long_const(1234567), "**********", "0"},
        {long_const(-5), "      5.00", "5"},  // no sign position: no sign
        // A text is copied, not formatted; read back position by position, its
        // blanks in digit positions count as zeros.
        {text_const("12"), "12        ", "120000"},
    };
    for (const auto& c : cases) {
        vi.ASSIGN(c.source, pictured);
        vi.ASSIGN(pictured, s);
        EXPECT_EQ(string_of(s), c.shown);
        vi.ASSIGN(pictured, d);
        // Going through the decimal removes the picture's layout: "  1,234.50" comes back as
        // "1234.5", without the comma, the blanks or the last zero.
        vi.PUSH_STRING(d);
        EXPECT_EQ(rt.pop_string(), c.back) << c.shown;
    }
    vi.ASSIGN(real_const(42.25), pictured);
    vi.ASSIGN(pictured, l);
    EXPECT_EQ(long_of(l), 42);
}

namespace {

// Cells per field, for the whole-matrix test.
class CellScreen final : public ScreenFieldAccess {
public:
    bool field_live(const Descriptor&) override { return true; }
    std::string read_field(const Descriptor& f, std::size_t width) override {
        // A field that was not written yet gets an empty text from the map, which resize turns
        // into blanks of the asked width. A longer text is cut.
        std::string t = cells[f.offset];
        t.resize(width, ' ');
        return t;
    }
    // Cells are keyed by table offset, so the text field and the pictured field of one test keep
    // separate contents.
    void write_field(const Descriptor& f, std::string_view text) override { cells[f.offset] = std::string(text); }
    std::map<std::uint16_t, std::string> cells;
};

}  // namespace

// Every routine of the matrix: 42 held in each class, assigned into each class, read back.
TEST_F(ValuesTest, EveryCellOfTheMatrixCarriesTheValue) {
    CellScreen screen;
    rt.screen_fields = &screen;
    auto t = b();
    const SymbolId pattern = t.add(picture_descriptor("P##P"));
    const SymbolId decimal = decimal_var(3, 2), real = real_var(), lng = long_var(), shrt = short_var(), byt = byte_var();
    const SymbolId field = t.add(text_field(4));
    const SymbolId str = string_var(4);
    std::vector<std::uint8_t> pictured_field(11, 0);
    pictured_field[0] = kind::kScreenPicturedField;
    // A pictured field has no width of its own. Bytes 9 and 10 hold the id of its picture, and the
    // operand takes the length from there.
    put16(pictured_field.data() + 9, static_cast<std::uint16_t>(pattern));
    const SymbolId pfield = t.add(pictured_field);
    // The picture has two digit positions, so 42 fills the two bytes exactly.
    const SymbolId pictured = t.pictured_variable(t.data(2), pattern);
    // Indexed by class number. Where there is no symbol the class is an inline value or a stack,
    // and make builds its operand directly.
    const SymbolId memory[18] = {kNoSymbol, decimal, kNoSymbol, kNoSymbol, real,  kNoSymbol, kNoSymbol, lng, kNoSymbol,
                                 shrt,      kNoSymbol, byt,     kNoSymbol, kNoSymbol, field, str,      pfield, pictured};

    // Gives an operand of the wanted class. A source made here already holds 42 or has it on its
    // stack; a source in memory must be filled beforehand.
    auto make = [&](int cls, Access access) {
        switch (cls) {
            case 0: {
                // Shape and length are set by hand before the value is packed, because
                // decimal_from_real lays out the digits by the shape. Five digits and the sign
                // half byte take 5 / 2 + 1 = 3 bytes.
                Operand op = inline_destination(0);
                op.shape = DecimalShape{3, 2};
                op.length = 3;
                decimal_from_real(op.value.data(), op.shape, 42);
                return op;
            }
            case 2: return inline_real(42);
            case 5: return inline_long(42);
            case 8: return inline_short(42);
            case 10: return inline_byte(42);
            case 12: return inline_text("42");
            // Only a source is pushed. A push for a destination would leave a 42 behind that could
            // be taken for the result.
            case 3: if (access == Access::Read) rt.push_real(42); return stack_operand(3);
            case 6: if (access == Access::Read) rt.push_long(42); return stack_operand(6);
            case 13: if (access == Access::Read) rt.push_string("42"); return stack_operand(13);
            default: return operand(rt, memory[cls], access);
        }
    };
    auto fill = [&](int cls) {
        // Inline and stack classes have no variable to fill; make supplies their value.
        if (memory[cls] == kNoSymbol) return;
        Operand s = inline_long(42);
        Operand d = operand(rt, memory[cls], Access::Write);
        assign(rt, s, d);
    };
    for (int from = 0; from < value_class::kCount; ++from) {
        for (int to = 0; to < value_class::kCount; ++to) {
            fill(from);
            // The variable may still hold 42 from an earlier round, and then a routine that stores
            // nothing would pass, so it is cleared first. When both classes are the same the
            // source is that very variable, and clearing it would wipe the value to be copied.
            if (memory[to] != kNoSymbol && to != from) {  // a class into itself: the variable into itself
                Operand clear = inline_text("");
                Operand d = operand(rt, memory[to], Access::Write);
                assign(rt, clear, d);
            }
            Operand s = make(from, Access::Read);
            // Makes sure that the operand really has the class the loop means to test, here and
            // for the destination below.
            ASSERT_EQ(s.cls, from);
            Operand d = make(to, Access::Write);
            ASSERT_EQ(d.cls, to);
            // make puts 42 into the inline decimal for a destination too, so it is set to 0 to
            // show that the value read back was assigned.
            if (to == 0) decimal_from_real(d.value.data(), d.shape, 0);
            assign(rt, s, d);
            std::int32_t got;
            if (memory[to] != kNoSymbol) {
                got = value_as_long(rt, memory[to]);
            } else {
                Operand back = d;
                got = as_long(rt, back);  // the inline value, or the stack popped
            }
            EXPECT_EQ(got, 42) << "class " << from << " into class " << to;
            // The source was popped by the assignment and a stack result by as_long, so anything
            // left means a routine popped too little or pushed too much.
            EXPECT_TRUE(rt.longs.empty() && rt.reals.empty() && rt.strings.empty()) << from << " into " << to;
        }
    }
}

// The class, length and shape each value kind gives its operand.
TEST_F(ValuesTest, OperandsOfEveryValueKind) {
    auto t = b();
    const SymbolId pattern = t.add(picture_descriptor("P##/##P"));
    const auto p = static_cast<std::uint16_t>(pattern);
    // The picture's id goes into the entries as two bytes, the low one first.
    const auto lo = static_cast<std::uint8_t>(p), hi = static_cast<std::uint8_t>(p >> 8);
    const std::uint32_t at = t.data(64);
    // Takes the bytes by value because the case table is const, and writes the shared data offset
    // into bytes 1 to 3 of the copy.
    auto entry = [&](std::vector<std::uint8_t> e) {
        put_offset24(e.data() + 1, at);
        return e;
    };
    // The first byte of each entry is its kind. Lengths come from the entry or follow from it: the
    // decimal with 4 and 3 digits takes 7 / 2 + 1 = 4 bytes, the one with 9 and 2 takes 11 / 2 + 1
    // = 6, and P##/##P gives its users five characters.
    const struct {
        std::vector<std::uint8_t> entry;
        bool with_offset;
        std::uint8_t cls;
        std::uint32_t length;
    } cases[] = {
        {{13, 7}, false, value_class::kByte, 1},
        {{14, 1, 0}, false, value_class::kShort, 2},
        {{15, 1, 0, 0, 0}, false, value_class::kLong, 4},
        {{16, 0, 0, 0, 0, 0, 0, 0, 0}, false, value_class::kReal, 8},
        {{17, 0, 0, 0, 0, 0, 0, 0, 0}, false, value_class::kReal, 8},
        {{18, 3, 'A', 'B', 'C'}, false, value_class::kString, 3},
        {{21, 0, 0, 0, 12, 0, 0, 0}, true, value_class::kString, 12},
        {{22, 0, 0, 0}, true, value_class::kByte, 1},
        {{23, 0, 0, 0}, true, value_class::kShort, 2},
        {{24, 0, 0, 0}, true, value_class::kLong, 4},
        {{25, 0, 0, 0}, true, value_class::kReal, 8},
        {{26, 0, 0, 0, 4, 3}, true, value_class::kDecimal, 4},
        {{27, 0, 0, 0, 9}, true, value_class::kString, 9},
        {{28, 0, 0, 0, lo, hi}, true, value_class::kPictured, 5},
        {{29, 0, 0, 0, 0, 0, 0, 20, 0, 0, 0}, true, value_class::kString, 20},
        {{30, 0, 0, 0, 0, 0, 0}, true, value_class::kByte, 1},
        {{33, 0, 0, 0, 0, 0, 0}, true, value_class::kReal, 8},
        {{34, 0, 0, 0, 0, 0, 0, 9, 2}, true, value_class::kDecimal, 6},
        {{35, 0, 0, 0, 0, 0, 0, 7}, true, value_class::kString, 7},
        {{36, 0, 0, 0, 0, 0, 0, lo, hi}, true, value_class::kPictured, 5},
        {{41, 0, 0, 0, 30, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}, true, value_class::kString, 30},
        {{43, 0, 0, 0, 16, 0, 0, 0, 0, 0, 0}, true, value_class::kString, 16},
        {{45, 0, 0, 0, 0, 0, 0, 0, 0, 0, 40, 0}, true, value_class::kString, 40},
        {{46, 0, 0, 0}, true, value_class::kByte, 1},
        {{47, 0, 0, 0, 0, 0, 11}, true, value_class::kString, 11},
        {{48, 0, 0, 0, 0, 0, lo, hi}, true, value_class::kPictured, 5},
        {{11, 0, 0, 0, 0, 0, 0, 0, 0, 6}, false, value_class::kScreenField, 6},
        {{12, 0, 0, 0, 0, 0, 0, 0, 0, lo, hi}, false, value_class::kPicturedField, 5},
        {{56, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, lo, hi, 0, 0, 0, 0}, false, value_class::kPicturedField, 5},
    };
    for (const auto& c : cases) {
        const SymbolId id = b().add(c.with_offset ? entry(c.entry) : c.entry);
        const int k = c.entry[0];
        const Operand op = operand(rt, id, Access::Read);
        EXPECT_EQ(op.cls, c.cls) << "kind " << k;
        EXPECT_EQ(op.length, c.length) << "kind " << k;
        // These entries all share one data offset, so their operands must point to exactly that
        // place. The others carry their value in the entry or live on the screen.
        if (c.with_offset) {
            EXPECT_EQ(op.data, g().data_at(at)) << "kind " << k;
        }
        // Kinds 13 to 19 can be read but not written; the other kinds in the table allow both.
        const bool constant = k >= 13 && k <= 19;
        EXPECT_EQ(kind_writable(static_cast<std::uint8_t>(k)), !constant) << "kind " << k;
        EXPECT_TRUE(kind_readable(static_cast<std::uint8_t>(k))) << "kind " << k;
    }
    // These kinds hold no value at all, so they must be refused in both directions. 200 stands for
    // a number far above the kinds used in the table.
    for (int k : {0, 1, 2, 4, 7, 8, 9, 37, 38, 39, 40, 42, 44, 49, 50, 55, 57, 200}) {
        EXPECT_FALSE(kind_readable(static_cast<std::uint8_t>(k))) << k;
        EXPECT_FALSE(kind_writable(static_cast<std::uint8_t>(k))) << k;
    }
}

TEST(Operands, DataOutsideTheDataAreaIsNoValue) {
    velmora::frame::testing::ValuesEnv env;
    auto t = env.b();
    t.data(8);
    // Offset 4 and length 4 end exactly at byte 8, the end of the reserved data, which is still
    // allowed.
    const SymbolId inside = t.string_variable(4, 4);
    // Offset 6 and length 4 would end at byte 10. The start lies inside the data but the end does
    // not, so the whole variable is refused.
    const SymbolId outside = t.string_variable(6, 4);
    EXPECT_EQ(operand(env.rt, inside, Access::Read).length, 4u);
    EXPECT_EQ(env.fatal_code([&] { env.vi.ASSIGN(env.text_const("X"), outside); }), error::kNotWritable);
}

TEST_F(ValuesTest, PicturedScreenFieldsFormatWhenLive) {
    auto t = b();
    const SymbolId pattern = t.add(picture_descriptor("P##/##P"));
    std::vector<std::uint8_t> e(11, 0);
    e[0] = kind::kScreenPicturedField;
    put16(e.data() + 9, static_cast<std::uint16_t>(pattern));
    const SymbolId field = t.add(e);
    // The picture's record begins after the kind byte, so the pointer steps over that byte.
    const std::uint8_t* record = rt.resolve(pattern).bytes + 1;
    const SymbolId l = long_var(9);

    vi.ASSIGN(field, l);  // not live: 0
    EXPECT_EQ(long_of(l), 0);
    CellScreen screen;
    rt.screen_fields = &screen;
    vi.ASSIGN(long_const(1225), field);
    const std::string shown = format_picture(record, "1225", rt.national);
    // The screen gets the complete formatted text, the same one that format_picture gives for the
    // number as text.
    EXPECT_EQ(screen.cells[id_offset(field)], shown);
    vi.ASSIGN(field, l);
    // Reading the field as a number removes the picture's characters first, so 9, the start value
    // of l, gives way to the deformatted number.
    EXPECT_EQ(long_of(l), convert::text_to_long(deformat_picture(record, shown, rt.national, rt.platform.clock.now().year)));
    const SymbolId s = string_var(5);
    vi.ASSIGN(field, s);  // as text: the shown text
    EXPECT_EQ(string_of(s), shown);
}

TEST(NumberToText, SameAsPrintfGeneral14) {
    // The fixed seed lets one build draw the same values on each run, so a failure can be
    // repeated.
    std::mt19937_64 random(3);
    for (int i = 0; i < 5000; ++i) {
        // A fraction scaled by a power of two from -80 to 80 reaches from tiny numbers to about
        // 1e24, so both the plain form and the exponent form of the text come up.
        const double v = std::ldexp(std::uniform_real_distribution<double>(-1, 1)(random),
                                    std::uniform_int_distribution<int>(-80, 80)(random));
        // Fourteen digits with sign, point and leading zeros or exponent take at most 20
        // characters in this range, so the buffer is long enough.
        char expected[40];
        std::snprintf(expected, sizeof expected, "%.14g", v);
        // Zero is handled apart because printf writes "-0" for negative zero, while real_text
        // gives "0" for both zeros.
        ASSERT_EQ(convert::real_text(v), v == 0 ? "0" : expected) << v;
    }
}
