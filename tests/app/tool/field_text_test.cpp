/*
 * Checks the conversion between the text of a value and the bytes of a field in a record, in both
 * directions. The tests take real fields from the first household file and write into a record
 * buffer of its length. field_from_text answers with an empty string on success and otherwise with
 * the problem, and field_to_text reads the bytes back. The last test covers how a value is quoted
 * and shortened for messages.
 */
#include "app/tool/field_text.h"

#include <gtest/gtest.h>

#include "app/dictionary/household_files.h"

namespace velmora::app::tool {
namespace {

TEST(FieldText, DatesNumbersAndText) {
    const auto& inv = app::household_files()[0];
    std::vector<std::uint8_t> record(inv.data_length, ' ');
    // Fields are picked by position, so the tests depend on their order in the dictionary: 0 is a
    // date, 1 a text, 5 a whole number and 8 an amount with two places.
    const auto& date = inv.fields[0];
    const auto& cost = inv.fields[8];
    EXPECT_EQ(field_from_text(date, "2026-12-20", record.data()), "");
    EXPECT_EQ(field_to_text(date, record.data()), "2026-12-20");
    // An empty date replaces the one stored before and reads back as empty, whereas the 0 stored
    // below reads back as "0.00".
    EXPECT_EQ(field_from_text(date, "", record.data()), "");
    EXPECT_EQ(field_to_text(date, record.data()), "");
    EXPECT_EQ(field_from_text(cost, "-12.5", record.data()), "");
    EXPECT_EQ(field_to_text(cost, record.data()), "-12.50");
    EXPECT_EQ(field_from_text(cost, "0", record.data()), "");
    EXPECT_EQ(field_to_text(cost, record.data()), "0.00");
    EXPECT_EQ(field_from_text(inv.fields[1], "Café", record.data()), "");
    // The four characters take five bytes in UTF-8 but four in the record, so the é is the single
    // byte at offset 3.
    EXPECT_EQ(record[inv.fields[1].offset + 3], 0x82);  // é in CP437
    EXPECT_EQ(field_to_text(inv.fields[1], record.data()), "Café");
    EXPECT_NE(field_from_text(inv.fields[1], "☃", record.data()), "");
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
        // The beginning of the expected message, or "" where the value must be accepted: 2024 is a
        // leap year, and "2.000" is whole despite its places.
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
        // The empty case needs its own comparison, because an empty prefix is found at position 0
        // of any message and a refusal would pass unnoticed.
        if (*c.problem == '\0') EXPECT_EQ(problem, "");
        else EXPECT_EQ(problem.rfind(c.problem, 0), 0u) << problem;
    }
}

TEST(FieldText, QuotedValuesAreCut) {
    EXPECT_EQ(quoted_value("Smith"), "'Smith'");
    // Exactly 40 characters still fit and are quoted whole.
    EXPECT_EQ(quoted_value(std::string(40, 'a')), "'" + std::string(40, 'a') + "'");
    EXPECT_EQ(quoted_value(std::string(1000000, 'a')), "'" + std::string(40, 'a') + "...' (1000000 bytes)");
    // never in the middle of a character
    std::string accents;
    // The limit counts characters but the size in brackets counts bytes: of 50 two-byte characters
    // 40 are kept, and the note says 100.
    for (int i = 0; i < 50; ++i) accents += "\xC3\xA9";
    std::string cut;
    for (int i = 0; i < 40; ++i) cut += "\xC3\xA9";
    EXPECT_EQ(quoted_value(accents), "'" + cut + "...' (100 bytes)");
}

}  // namespace
}  // namespace velmora::app::tool
