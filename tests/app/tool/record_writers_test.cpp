#include "app/tool/record_writers.h"

#include <gtest/gtest.h>

#include <cstring>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"

namespace velmora::app::tool {
namespace {

// Every byte a text field can hold comes out of the JSON export as the
// standard JSON string of its character, controls escaped as \u00xx.
TEST(RecordWriters, JsonTextIsTheStandardStringOfEveryByte) {
    const auto& inv = app::household_files()[0];
    const auto& name = inv.fields[1];
    std::vector<std::uint8_t> record(inv.data_length, ' ');
    for (const auto* f : {&inv.fields[0], &inv.fields[5], &inv.fields[6], &inv.fields[7], &inv.fields[8]})
        ASSERT_EQ(field_from_text(*f, "", record.data()), "");
    for (int b = 0; b < 256; ++b) {
        record[name.offset] = static_cast<std::uint8_t>(b);
        record[name.offset + 1] = '"';
        record[name.offset + 2] = '\\';
        std::ostringstream out;
        const auto writer = json_writer(inv, out);
        writer->begin();
        writer->record(record.data());
        writer->end();
        const std::string expected =
            "\"INV:MANU_NAME\": " + nlohmann::json(field_to_text(name, record.data())).dump() + ", ";
        EXPECT_NE(out.str().find(expected), std::string::npos) << "byte " << b << ": " << out.str();
        EXPECT_EQ(nlohmann::json::parse(out.str())[0]["INV:MANU_NAME"], field_to_text(name, record.data()));
    }
}

// The append forms leave what the buffer held before them alone, also
// where a value is cut back (no date, leading zeros).
TEST(RecordWriters, AppendedTextKeepsWhatWasThere) {
    const auto& inv = app::household_files()[0];
    std::vector<std::uint8_t> record(inv.data_length, ' ');
    const struct {
        const files::FieldDeclaration& field;
        const char* value;
        const char* text;
    } cases[] = {
        {inv.fields[0], "2026-12-20", "2026-12-20"}, {inv.fields[0], "", ""},
        {inv.fields[0], "1801-01-01", "1801-01-01"}, {inv.fields[8], "-12.5", "-12.50"},
        {inv.fields[8], "0", "0.00"},                {inv.fields[5], "7", "7"},
        {inv.fields[5], "0", "0"},                   {inv.fields[1], "a b ", "a b"},
    };
    for (const auto& c : cases) {
        ASSERT_EQ(field_from_text(c.field, c.value, record.data()), "") << c.value;
        std::string out = "-0,";
        append_field_text(c.field, record.data(), out);
        EXPECT_EQ(out, std::string("-0,") + c.text) << c.value;
        EXPECT_EQ(field_to_text(c.field, record.data()), c.text) << c.value;
    }
    // Bytes below the blank and DEL are the PC's symbols, amid plain characters.
    std::memcpy(record.data() + inv.fields[1].offset, "a\x01" "b\x7F" "c\xFF", 6);
    EXPECT_EQ(field_to_text(inv.fields[1], record.data()), "a\u263Ab\u2302c\u00A0");
    const struct {
        const char* cell;
        const char* written;
    } cells[] = {{" a\"b", "\" a\"\"b\""}, {"plain", "plain"}, {"", ""},           {"a,b", "\"a,b\""},
                 {"a\rb", "\"a\rb\""},   {"a\nb", "\"a\nb\""},  {"a ", "\"a \""}, {"a b", "a b"}};
    for (const auto& c : cells) {
        std::string line = "x,";
        append_csv_cell(c.cell, line);
        EXPECT_EQ(line, std::string("x,") + c.written) << c.cell;
    }
}

}  // namespace
}  // namespace velmora::app::tool
