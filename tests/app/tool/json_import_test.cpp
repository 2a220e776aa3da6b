/*
 * Checks that import accepts the JSON that export writes and refuses other shapes of it. The round
 * trip builds a two-row CSV from each file's declaration, imports it in dir, exports it as JSON
 * and CSV, imports that JSON in other, and expects identical exports from there. The refusals use
 * PHONE alone and must leave no data file behind.
 */
#include <gtest/gtest.h>

#include "app/dictionary/household_files.h"
#include "app/tool/field_text.h"
#include "app/tool/record_writers.h"
#include "tests/app/tool/tool_fixture.h"

namespace velmora::app::tool::testing {
namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The first n characters of UTF-8 text.
std::string characters(const std::string& text, std::size_t n) {
    // Each round takes one byte and then the continuation bytes (10xxxxxx) after it, so a
    // character is never split: two characters of "Mü" are three bytes. Text shorter than n comes
    // back whole.
    std::size_t end = 0;
    for (std::size_t count = 0; end < text.size() && count < n; ++count)
        do ++end;
        while (end < text.size() && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80);
    return text.substr(0, end);
}

// A value the field can hold, for a row of a CSV: row 0 fills every field,
// row 1 leaves each but the last as an untouched form does.
std::string sample(const files::FileDeclaration& file, const files::FieldDeclaration& f, int row) {
    // The last field stays filled so that the row is not skipped as empty. The test compares
    // addresses, so f must be a reference into file.fields, not a copy.
    if (row == 1 && &f != &file.fields.back()) return "";
    if (is_date_field(f)) return "2026-12-20";
    if (f.type == files::field_type::kDecimal) return f.places ? "-12.5" : "7";
    if (f.type == files::field_type::kPictured) {
        // Picture numbers start at 1, hence the subtraction.
        const std::string& picture = file.pictures[f.picture - 1];
        std::string digits;
        for (const char c : picture)
            if (c == '#') digits += static_cast<char>('1' + digits.size() % 9);
        return digits;
    }
    // The quote, comma and backslash need quoting or escaping on the way out, and the ü is more
    // than one byte in UTF-8. Short fields get only the beginning.
    return characters("M\xc3\xbc\"ller, Jo; \\ last words", f.length);
}

// Every file: the JSON that export writes is imported back as it was, and
// what comes out again is the same JSON and the same CSV.
TEST_F(Tool, ImportReadsTheJsonExportWritesForEveryFile) {
    for (const auto& file : household_files()) {
        SCOPED_TRACE(file.label);
        for (const fs::path& d : {dir, other})
            for (const auto& e : fs::directory_iterator(d)) fs::remove_all(e.path());
        std::string csv;
        for (const auto& f : file.fields) csv += (csv.empty() ? "" : ",") + f.name;
        csv += "\n";
        for (int row = 0; row < 2; ++row) {
            std::string line;
            // The comma depends on the field's position, not on whether the line is still empty,
            // because row 1 begins with empty values.
            for (const auto& f : file.fields) line += (&f == &file.fields.front() ? "" : ",") + csv_cell(sample(file, f, row));
            csv += line + "\n";
        }
        import(file.label, csv);
        ASSERT_EQ(tool({"export", file.label, "--format", "json"}), 0) << printed.err;
        const std::string json = printed.out;
        ASSERT_EQ(tool({"export", file.label}), 0);
        const std::string exported_csv = printed.out;
        write_file(dir / "out.json", json);
        // other was emptied above, so the records there come from the JSON alone.
        ASSERT_EQ(tool_in(other, {"import", file.label, (dir / "out.json").string()}), 0) << printed.err;
        EXPECT_EQ(printed.out, "Added 2 records to " + file.label + ".\n");
        ASSERT_EQ(tool_in(other, {"export", file.label, "--format", "json"}), 0);
        EXPECT_EQ(printed.out, json);
        ASSERT_EQ(tool_in(other, {"export", file.label}), 0);
        EXPECT_EQ(printed.out, exported_csv);
    }
}

TEST_F(Tool, ImportedJsonThatExportWouldNotWriteIsRefused) {
    // Objects count from 1, but the row numbers in messages count the names as row 1, so the first
    // object is row 2.
    const struct {
        const char* json;
        const char* complaint;
    } cases[] = {
        {"[{\"PHO:PHO_LNAME\": \"Lee\"}, {\"PHO:PHO_FNAME\": \"Bo\", \"PHO:PHO_CITY\": \"X\"}]",
         "object 2 has \"PHO:PHO_FNAME\", which the first object does not name"},
        {"[{\"PHO:PHO_LNAME\": true}]", "object 1: \"PHO:PHO_LNAME\" is neither a string, a number nor null"},
        {"[{\"PHO:PHO_LNAME\": \"Lee\"}, 3]", "object 2 of the array is not an object"},
        {"[{\"PHO:PHO_LNAME\": \"Lee\"", "not JSON as export writes it"},
        {"[{\"PHO:NOSUCH\": \"Lee\"}]", "PHO:NOSUCH"},
        {"[{\"PHO:PHO_LNAME\": \"a name longer than fourteen\"}]", "row 2 is its first object"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tool({"import", "PHONE", "-"}, c.json), 1) << c.json;
        EXPECT_TRUE(has(printed.err, c.complaint)) << printed.err;
        EXPECT_TRUE(has(printed.err, "nothing was imported")) << printed.err;
        EXPECT_FALSE(fs::exists(dir / "PHONE.DAT"));
    }
    // An empty array is a valid import of nothing, whereas an empty CSV is refused for lacking a
    // header row.
    EXPECT_EQ(tool({"import", "PHONE", "-"}, "[]\n"), 0) << printed.err;
    EXPECT_EQ(printed.out, "Added 0 records to PHONE.\n");
}

}  // namespace
}  // namespace velmora::app::tool::testing
