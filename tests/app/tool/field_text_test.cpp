/*
 * Checks the conversion between the text of a field and the bytes a household record holds for it.
 * field_from_text takes a field's declaration, UTF-8 text and the start of the record, and returns
 * a message, empty when the text was stored; field_to_text reads the same bytes back. Pictured
 * fields pass through the same call with one more argument, the picture that field_picture finds
 * for them. The last tests turn to quoted_value, which makes a value fit to be shown in a message.
 * The tests share nothing but the declarations from household_files(), so they can run in any
 * order.
 */
#include "app/tool/field_text.h"

#include <gtest/gtest.h>

#include "app/dictionary/household_files.h"
#include "engine/frame/date_time.h"
#include "engine/frame/packed_decimal.h"

#include <cstdio>
#include <cstdlib>
#include <stdexcept>
#include <tuple>

namespace velmora::app::tool {
namespace {

TEST(FieldText, DatesNumbersAndText) {
    // Fields are picked by position here and in other tests below, so reordering the first file's
    // declaration would quietly point them at other fields.
    const auto& inv = app::household_files()[0];
    std::vector<std::uint8_t> record(inv.data_length, ' ');
    const auto& date = inv.fields[0];
    const auto& cost = inv.fields[8];
    EXPECT_EQ(field_from_text(date, "2026-12-20", record.data()), "");
    EXPECT_EQ(field_to_text(date, record.data()), "2026-12-20");
    // An empty date is a value of its own: it is accepted over the date stored just before and
    // reads back as empty text, not as some first day.
    EXPECT_EQ(field_from_text(date, "", record.data()), "");
    EXPECT_EQ(field_to_text(date, record.data()), "");
    // The text that comes back follows the field's places, not what was typed: "-12.5" returns as
    // "-12.50" and "0" as "0.00".
    EXPECT_EQ(field_from_text(cost, "-12.5", record.data()), "");
    EXPECT_EQ(field_to_text(cost, record.data()), "-12.50");
    EXPECT_EQ(field_from_text(cost, "0", record.data()), "");
    EXPECT_EQ(field_to_text(cost, record.data()), "0.00");
    EXPECT_EQ(field_from_text(inv.fields[1], "Café", record.data()), "");
    // "Café" is five bytes of UTF-8 but four in the record, so the é stands at offset + 3 as a
    // single byte.
    EXPECT_EQ(record[inv.fields[1].offset + 3], 0x82);  // é in CP437
    EXPECT_EQ(field_to_text(inv.fields[1], record.data()), "Café");
    EXPECT_NE(field_from_text(inv.fields[1], "☃", record.data()), "");
    // a no-break space is kept as one, not turned into a blank on the way out
    EXPECT_EQ(field_from_text(inv.fields[1], "a\xC2\xA0", record.data()), "");
    // 0xFF is the no-break space of code page 437, distinct from the blank 0x20 that pads a field.
    EXPECT_EQ(record[inv.fields[1].offset + 1], 0xFF);
    EXPECT_EQ(field_to_text(inv.fields[1], record.data()), "a\xC2\xA0");
}

// A number or date is stored digit for digit as its real value would be,
// in every shape of decimal field.
TEST(FieldText, NumbersAndDatesAreStoredAsTheirRealValues) {
    // Each pair is digits before the point, then places after it: {0, 2} has room for fractions
    // alone, and {9, 6} is just wide enough for -999999999.999999.
    const std::pair<std::uint8_t, std::uint8_t> shapes[] = {{7, 2}, {3, 0}, {0, 2}, {13, 2}, {9, 6}, {12, 6}, {16, 0}};
    // 4503599627370497 is 2^52 + 1, which a double still holds exactly, so the real value it is
    // compared with has lost nothing.
    const char* const texts[] = {"0",     "-0",         "-0.00",  "+5",         "007.10",
                                 ".5",    "-12.5",      "0.01",   "9999999.99", "1234567890123.45",
                                 "-1.05", "-999999999.999999",    "123456789012", "4503599627370497"};
    int compared = 0;
    const auto same_as_real = [&](const files::FieldDeclaration& f, const std::string& text, double value) {
        const frame::DecimalShape shape{f.digits, f.places};
        // The two buffers start out different, 0xAA against zero, so a byte that neither
        // conversion writes shows up as a mismatch instead of passing by chance.
        std::vector<std::uint8_t> stored(static_cast<std::size_t>(shape.bytes()), 0xAA), real(stored.size());
        if (!field_from_text(f, text, stored.data()).empty()) return;  // refused for this shape
        frame::decimal_from_real(real.data(), shape, value);
        // The unary plus turns the 8-bit counts into int; without it the stream would print them
        // as characters.
        EXPECT_EQ(stored, real) << text << " in " << +f.digits << "," << +f.places;
        ++compared;
    };
    for (const auto& [digits, places] : shapes) {
        // The buffer in same_as_real is only as long as the field, so the field has to start at
        // offset 0 of its record. The date field used further down must meet the same condition.
        const files::FieldDeclaration f{"X:N", files::field_type::kDecimal, 0, 0, digits, places, 0};
        for (const char* text : texts) same_as_real(f, text, std::strtod(text, nullptr));
    }
    // Refused texts return early without a check, so this floor keeps the test from passing on
    // refusals alone. 14 texts in 7 shapes make 98 tries, of which at least 60 must be stored; the
    // dates come later and do not count.
    EXPECT_GE(compared, 60);
    const auto& date = app::household_files()[0].fields[0];
    // The first and last dates are the ends of the accepted range; 1900 is not a leap year and
    // 2000 is, so their Februaries end on different days. Naming the first tuple's type lets the
    // others be bare braces.
    for (const auto& [y, m, d] : {std::tuple{1801, 1, 1}, {1900, 2, 28}, {2000, 2, 29}, {2026, 12, 20}, {2099, 12, 31}}) {
        char text[16];
        std::snprintf(text, sizeof text, "%04d-%02d-%02d", y, m, d);
        same_as_real(date, text, frame::standard_date(y, m, d));
    }
}

TEST(FieldText, RefusalsSayWhatIsWrong) {
    const auto& inv = app::household_files()[0];
    const auto& date = inv.fields[0];
    const auto& name = inv.fields[1];
    const auto& warranty = inv.fields[5];
    const auto& cost = inv.fields[8];
    std::vector<std::uint8_t> record(inv.data_length, ' ');
    struct Case {
        const files::FieldDeclaration& field;
        std::string text;
        // Holds the start of the expected message, or "" where the text must be accepted. So
        // "2.000" fits a whole-number field because its places are all zero, while "1.5" is
        // refused, and 2024-02-29 passes as a leap day.
        const char* problem;
    } cases[] = {
        {date, "2026-02-30", "is not a day of the calendar (February 2026 has 28 days)"},
        {date, "2024-02-29", ""},
        {date, "2026-00-10", "is not a day of the calendar (there is no month 0)"},
        {date, "1800-12-31", "is not a date between 1801-01-01 and 2099-12-31"},
        {date, "20/12/2026", "is not a date: write 2026-12-20"},
        {cost, "1,234.50", "is not a number: write 1234.50: digits, an optional sign and one decimal point, no grouping"},
        {cost, "$5", "is not a number: write 1234.50"},
        {warranty, "x", "is not a number: write 123:"},
        {warranty, "1.5", "has places, but the field holds whole numbers"},
        {warranty, "2.000", ""},
        {cost, "12345678", "is too large for the field (at most 7 digits before the point)"},
        {cost, "1.234", "has more places than the field (at most 2)"},
        {name, "Snow \xE2\x98\x83", "holds '\xE2\x98\x83' (U+2603), which the files cannot hold: they keep the PC's code page 437"},
        {name, "Tab\there", "holds a control character (U+0009)"},
        {name, "caf\xE9", "is not UTF-8 text (byte 0xE9 after 3 characters)"},
        {name, std::string(27, 'x'), "is too long for the field (27 characters, at most 26)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string problem = field_from_text(c.field, c.text, record.data());
        // Acceptance needs its own branch: every string starts with the empty string, so the
        // prefix test below would pass whatever message came back.
        if (*c.problem == '\0') EXPECT_EQ(problem, "");
        else EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

// The field of a household file by its name.
struct Named {
    // Both references point into the table behind household_files(), which must outlive the Named.
    const files::FileDeclaration& file;
    const files::FieldDeclaration& field;
};
Named named(const std::string& name) {
    for (const auto& f : app::household_files())
        for (const auto& field : f.fields)
            if (field.name == name) return {f, field};
    // An unknown name fails the calling test by exception, since there is no declaration a
    // reference could be bound to.
    throw std::invalid_argument(name);
}

// A pictured field takes what its form could store, and nothing else.
TEST(FieldText, PicturedFieldsTakeWhatTheFormCouldStore) {
    struct Case {
        const char* field;
        // Digits alone fill the places from the left and zeros take the rest: "5551234" in
        // (###)-###-#### gives 555, 123, then 4 and three zeros, "(555)-123-4000". Text with
        // punctuation must match the whole picture, so "1/2/89" is refused, and so is a phone
        // number lacking its "ext" part. Pictures differ by field: "(555) 123-4567" suits
        // C_C:CARD_EXT but not PHO:PHO_PHONE.
        std::string text;
        const char* stored;   // null: refused with the problem below
        const char* problem;
    } cases[] = {
        {"SPE:DATES", "", "00/00/00", nullptr},  // an untouched field, as the form stores it
        {"SPE:DATES", "12/25/89", "12/25/89", nullptr},
        {"SPE:DATES", "12/25/89   ", "12/25/89", nullptr},
        {"SPE:DATES", "122589", "12/25/89", nullptr},
        {"SPE:DATES", "1225", "12/25/00", nullptr},  // typed from the left, as the form takes it
        {"SPE:DATES", "ab/cd/ef", nullptr, "does not fit the picture ##/##/##: write digits in its places (12/34/56) or the digits alone (123456)"},
        {"SPE:DATES", "12-25-89", nullptr, "does not fit the picture ##/##/##"},
        {"SPE:DATES", " 12/25/89", nullptr, "does not fit the picture ##/##/##"},
        {"SPE:DATES", "1/2/89", nullptr, "does not fit the picture ##/##/##"},
        {"SPE:DATES", "1234567", nullptr, "has more digits than the picture ##/##/## has places (6)"},
        {"GAS:BILLING", "x1/2y", nullptr, "does not fit the picture ##/##"},
        {"GAS:BILLING", "01/90", "01/90", nullptr},
        {"GAS:BILLING", "19", "19/00", nullptr},
        {"PHO:PHO_PHONE", "5551234567", "(555)-123-4567", nullptr},
        {"PHO:PHO_PHONE", "5551234", "(555)-123-4000", nullptr},
        {"PHO:PHO_PHONE", "(555)-123-4567", "(555)-123-4567", nullptr},
        {"PHO:PHO_PHONE", "(abc)-def-ghij", nullptr, "does not fit the picture (###)-###-####"},
        {"PHO:PHO_PHONE", "(555) 123-4567", nullptr, "does not fit the picture (###)-###-####"},
        {"PHO:PHO_PHONE", "555-123-4567", nullptr, "does not fit the picture (###)-###-####"},
        {"C_C:CARD_EXT", "(555) 123-4567", "(555) 123-4567", nullptr},
        {"PHO:PHO_PHONE1", "(555)-123-4567 ext 00042", "(555)-123-4567 ext 00042", nullptr},
        {"PHO:PHO_PHONE1", "555123456700042", "(555)-123-4567 ext 00042", nullptr},
        {"PHO:PHO_PHONE1", "5551234567", "(555)-123-4567 ext 00000", nullptr},
        {"PHO:PHO_PHONE1", "", "(000)-000-0000 ext 00000", nullptr},
        {"PHO:PHO_PHONE1", "(555)-123-4567", nullptr, "does not fit the picture (###)-###-#### ext #####"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.field) + " '" + c.text + "'");
        const auto [file, field] = named(c.field);
        const auto picture = field_picture(file, field);
        ASSERT_FALSE(picture.empty());
        // Filled with a byte no row stores, so that a refusal which had already written part of
        // the field would be seen below.
        std::vector<std::uint8_t> record(file.data_length, '?');
        const std::string problem = field_from_text(field, c.text, record.data(), picture.data());
        if (c.stored == nullptr) {
            EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
            // A refused text must leave the whole record as it was, not just report the problem.
            EXPECT_EQ(record, std::vector<std::uint8_t>(file.data_length, '?'));
            continue;
        }
        EXPECT_EQ(problem, "");
        EXPECT_EQ(std::string(record.begin() + field.offset, record.begin() + field.offset + field.length), c.stored);
        // what is stored comes back through export and import unchanged
        const std::string exported = field_to_text(field, record.data());
        // A fresh record, so that equality with the first proves the exported text alone rebuilds
        // the same bytes.
        std::vector<std::uint8_t> again(file.data_length, '?');
        EXPECT_EQ(field_from_text(field, exported, again.data(), picture.data()), "");
        EXPECT_EQ(again, record);
    }
    // a field the header leaves out is stored as the form stores one passed untouched
    const auto [file, field] = named("GAS:BILLING");
    std::vector<std::uint8_t> record(file.data_length, '?');
    // Gives the same zeros in the picture's places as importing an empty text does.
    untouched_field(field, record.data(), field_picture(file, field).data());
    EXPECT_EQ(field_to_text(field, record.data()), "00/00");
}

TEST(FieldText, TextsAreStrictUtf8AndTrailingBlanksCountForNothing) {
    const auto& name = app::household_files()[0].fields[1];  // INV:MANU_NAME, 26 characters
    std::vector<std::uint8_t> record(app::household_files()[0].data_length, ' ');
    // Trailing blanks are dropped before the length is measured, but a blank followed by a period
    // counts, which makes 28 characters. Malformed UTF-8 is reported by the first byte of the bad
    // sequence and the characters before it. In the last row the message names the euro sign, the
    // first character without a place in the code page, and passes over the é.
    struct Case {
        std::string text;
        const char* problem;
    } cases[] = {
        {std::string(26, 'x') + "   ", ""},
        {std::string(26, 'x') + " .", "is too long for the field (28 characters, at most 26)"},
        {"a\xC0\xAF", "is not UTF-8 text (byte 0xC0 after 1 characters)"},        // "/" written in two bytes
        {"\xE0\x80\xAF", "is not UTF-8 text (byte 0xE0 after 0 characters)"},      // and in three
        {"\xF0\x80\x80\xAF", "is not UTF-8 text (byte 0xF0 after 0 characters)"},  // and in four
        {"\xED\xA0\x80", "is not UTF-8 text (byte 0xED after 0 characters)"},      // a surrogate half
        {"\xF4\x90\x80\x80", "is not UTF-8 text (byte 0xF4 after 0 characters)"},  // past U+10FFFF
        {"\xC2\x9B" "31m", "holds a control character (U+009B)"},                  // a C1 control
        {"\xF0\x9F\x98\x80", "holds '\xF0\x9F\x98\x80' (U+1F600), which the files cannot hold"},
        {"\xC3\xA9\xE2\x82\xAC", "holds '\xE2\x82\xAC' (U+20AC)"},             // é is there, € is not
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const std::string problem = field_from_text(name, c.text, record.data());
        if (*c.problem == '\0') EXPECT_EQ(problem, "");
        else EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

TEST(FieldText, MessagesShowControlBytesEscaped) {
    // A raw escape byte would be obeyed by a terminal as a colour or title command, so it has to
    // come out as visible text.
    EXPECT_EQ(quoted_value("\x1b[31mred"), "'\\x1b[31mred'");
    EXPECT_EQ(quoted_value("\x1b]0;title\x07"), "'\\x1b]0;title\\x07'");
    // Readable accents stay as they are, while a C1 control, though valid UTF-8, is escaped byte
    // by byte, as is the stray 0xFF.
    EXPECT_EQ(quoted_value("caf\xC3\xA9 \xC2\x9B \x7F \xFF"), "'caf\xC3\xA9 \\xc2\\x9b \\x7f \\xff'");
    // The limit of 40 counts characters of the value, not of the escaped output: 40 escapes of
    // four characters each are shown, and the size given is the value's own 50 bytes.
    EXPECT_EQ(quoted_value(std::string(50, '\x1b')), "'" + [] {
        std::string s;
        for (int i = 0; i < 40; ++i) s += "\\x1b";
        return s;
    }() + "...' (50 bytes)");
}

TEST(FieldText, QuotedValuesAreCut) {
    EXPECT_EQ(quoted_value("Smith"), "'Smith'");
    // Exactly 40 characters still fit, with neither dots nor a size added.
    EXPECT_EQ(quoted_value(std::string(40, 'a')), "'" + std::string(40, 'a') + "'");
    EXPECT_EQ(quoted_value(std::string(1000000, 'a')), "'" + std::string(40, 'a') + "...' (1000000 bytes)");
    // never in the middle of a character
    std::string accents;
    // Fifty accents are 100 bytes. The cut falls after 40 characters, which is 80 bytes, while the
    // size in the message is still given in bytes.
    for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";
    std::string cut;
    for (int i = 0; i < 40; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(quoted_value(accents), "'" + cut + "...' (100 bytes)");
}

}  // namespace
}  // namespace velmora::app::tool
