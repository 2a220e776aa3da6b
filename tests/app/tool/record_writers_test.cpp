#include "app/tool/record_writers.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string_view>

#include <nlohmann/json.hpp>
#include <sstream>

#include "app/dictionary/household_files.h"
#include "app/tool/contact_writers.h"
#include "app/tool/field_text.h"
#include "engine/frame/date_time.h"
#include "engine/frame/packed_decimal.h"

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

// Whole rows as CSV and JSON write them: signs, places and leading zeros,
// a date and none, a leading blank, commas and quotes (also past the first
// eight bytes), a line-end byte, which is a symbol, and letters past ASCII.
TEST(RecordWriters, RowsOfEveryKindOfValue) {
    const auto& inv = app::household_files()[0];
    const auto row = [&](const std::vector<const char*>& values) {
        std::vector<std::uint8_t> record(inv.data_length, ' ');
        for (std::size_t i = 0; i < values.size(); ++i)
            EXPECT_EQ(field_from_text(inv.fields[i], values[i], record.data()), "") << values[i];
        return record;
    };
    std::vector<std::uint8_t> first = row({"2026-12-20", " a,\"b\"", "Caf\u00e9", "", "SN1234567890", "-7", "", "0", "-0.05"});
    std::memcpy(first.data() + inv.fields[3].offset, "x\x0Ay", 3);
    const std::vector<std::uint8_t> second =
        row({"1801-01-01", "Maker and \"Sons\"", "", "abcdefghijklmnopqrst,uvwxyz0123456", "0", "", "2099-12-31", "123", "99999.99"});
    std::ostringstream csv, json;
    const auto c = csv_writer(inv, csv), j = json_writer(inv, json);
    for (RecordWriter* w : {c.get(), j.get()}) {
        w->begin();
        w->record(first.data());
        w->record(second.data());
        w->end();
    }
    EXPECT_EQ(csv.str(),
              "INV:DATE_PURCH,INV:MANU_NAME,INV:MODEL_NO,INV:ITEM_DESC,INV:SERIAL_NO,INV:WARR,INV:EXTWARRDATE,"
              "INV:EXTWARRANTY,INV:COST\r\n"
              "2026-12-20,\" a,\"\"b\"\"\",Caf\u00e9,x\u25D9y,SN1234567890,-7,,0,-0.05\r\n"
              "1801-01-01,\"Maker and \"\"Sons\"\"\",,\"abcdefghijklmnopqrst,uvwxyz0123456\",0,0,2099-12-31,123,99999.99\r\n");
    EXPECT_EQ(json.str(),
              "[\n  {\"INV:DATE_PURCH\": \"2026-12-20\", \"INV:MANU_NAME\": \" a,\\\"b\\\"\", \"INV:MODEL_NO\": \"Caf\u00e9\", "
              "\"INV:ITEM_DESC\": \"x\u25D9y\", \"INV:SERIAL_NO\": \"SN1234567890\", \"INV:WARR\": -7, \"INV:EXTWARRDATE\": null, "
              "\"INV:EXTWARRANTY\": 0, \"INV:COST\": -0.05},\n  {\"INV:DATE_PURCH\": \"1801-01-01\", "
              "\"INV:MANU_NAME\": \"Maker and \\\"Sons\\\"\", \"INV:MODEL_NO\": \"\", "
              "\"INV:ITEM_DESC\": \"abcdefghijklmnopqrst,uvwxyz0123456\", \"INV:SERIAL_NO\": \"0\", \"INV:WARR\": 0, "
              "\"INV:EXTWARRDATE\": \"2099-12-31\", \"INV:EXTWARRANTY\": 123, \"INV:COST\": 99999.99}\n]\n");
}

// Bytes of every kind in every field of every file, the way export writes
// them: the digest pins the CSV, JSON and vCard bytes as they stand, so
// that a faster formatter cannot change a byte unseen.
std::uint64_t digest(std::string_view bytes) {
    std::uint64_t h = 14695981039346656037ull;
    for (const char c : bytes) h = (h ^ static_cast<unsigned char>(c)) * 1099511628211ull;
    return h;
}

// A record of random bytes, or (shaped) of values as a user types them:
// text of blanks, commas, quotes, line-end bytes and letters past ASCII,
// numbers with signs and places, dates in and out of the calendar.
std::vector<std::uint8_t> random_record(const files::FileDeclaration& file, std::mt19937& twister, bool shaped) {
    std::vector<std::uint8_t> record(file.data_length);
    for (auto& b : record) b = static_cast<std::uint8_t>(twister());
    if (!shaped) return record;
    static constexpr std::uint8_t kBytes[] = {' ', ' ', ',', '"', '\r', '\n', 'a', 'Z', '0', 0x82, 0xFF, 0x01, 0x7F, 0xB3};
    for (const auto& f : file.fields) {
        std::uint8_t* p = record.data() + f.offset;
        if (f.type != files::field_type::kDecimal) {
            const std::size_t used = twister() % (f.length + 1u);
            for (std::size_t i = 0; i < f.length; ++i) p[i] = i < used ? kBytes[twister() % sizeof kBytes] : ' ';
            continue;
        }
        const frame::DecimalShape shape{f.digits, f.places};
        // one draw a line: the order of the draws is the order of the lines
        const bool negative = twister() % 3 == 0, date = is_date_field(f) && twister() % 4 != 0;
        const int year = 1801 + static_cast<int>(twister() % 299), day = static_cast<int>(twister() % 365);
        const double amount = static_cast<double>(twister() % 100000) / 100.0;
        const double value = date ? frame::standard_date(year, 1, 1) + day : negative ? -amount : amount;
        frame::decimal_from_real(p, shape, twister() % 8 == 0 ? 0.0 : value);
        if (twister() % 16 == 0) p[0] |= 0x80;  // a negative zero, or a negative date
    }
    return record;
}

TEST(RecordWriters, ExportBytesStayAsTheyAre) {
    std::mt19937 twister(2027);
    std::ostringstream csv, json, cards;
    for (const auto& file : app::household_files()) {
        const auto c = csv_writer(file, csv), j = json_writer(file, json);
        const auto v = file.label == "PHONE" ? vcard_writer(file, cards) : nullptr;
        for (RecordWriter* w : {c.get(), j.get(), v.get()})
            if (w) w->begin();
        for (int n = 0; n < 4000; ++n) {
            const auto record = random_record(file, twister, n % 4 != 0);
            for (RecordWriter* w : {c.get(), j.get(), v.get()})
                if (w) w->record(record.data());
        }
        for (RecordWriter* w : {c.get(), j.get(), v.get()})
            if (w) w->end();
    }
    EXPECT_EQ(digest(csv.str()), 16951694500974869965ull);
    EXPECT_EQ(digest(json.str()), 3204392181654600014ull);
    EXPECT_EQ(digest(cards.str()), 3833023153602320872ull);
}

}  // namespace
}  // namespace velmora::app::tool
