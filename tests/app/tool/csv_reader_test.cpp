#include "app/tool/csv_reader.h"

#include <gtest/gtest.h>

#include <sstream>

namespace velmora::app::tool {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// All rows of the text, and the error that ended them ("" at a clean end).
std::pair<Rows, std::string> read_all(const std::string& text) {
    // Rows read before an error are kept, so a test can check both. The error is taken only after
    // next has returned false, as it tells a clean end from a failure.
    std::istringstream in(text);
    CsvReader csv(in);
    Rows rows;
    std::vector<std::string> row;
    while (csv.next(row)) rows.push_back(row);
    return {rows, csv.error()};
}

// An empty line is a row with one empty value, while the line end after the last row adds none and
// empty text has no rows.
TEST(CsvReader, RowsAsSpreadsheetsWriteThem) {
    struct Case {
        const char* text;
        Rows rows;
    } cases[] = {
        {"a,b\r\n1,2\r\n", {{"a", "b"}, {"1", "2"}}},
        {"a,b\n1,2", {{"a", "b"}, {"1", "2"}}},                       // LF, no final line end
        {"\xEF\xBB\xBF" "a\r\n", {{"a"}}},                             // byte-order mark
        {"\"x, y\",\"say \"\"hi\"\"\"\r\n", {{"x, y", "say \"hi\""}}},
        {"\"two\r\nlines\",z\r\n", {{"two\r\nlines", "z"}}},
        {",,\r\n\r\n", {{"", "", ""}, {""}}},                          // empty cells and an empty line
        {"\"\"\r\n", {{""}}},
        {"", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        const auto [rows, error] = read_all(c.text);
        EXPECT_EQ(error, "");
        EXPECT_EQ(rows, c.rows);
    }
}

TEST(CsvReader, MalformedTextIsNamedWithItsRow) {
    struct Case {
        const char* text;
        const char* error;
    } cases[] = {
        {"a\r\n\"open\r\nmore\r\n", "row 2: the quoted value in column 1 is never closed"},
        {"a,b\r\n1,x\"y\r\n", "row 2: a quote mark inside the unquoted value in column 2"},
        {"\"a\"b\r\n", "row 1: after the closing quote of column 1 comes more"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        // Finding the expected text at position 0 makes this a test of the beginning only.
        EXPECT_EQ(read_all(c.text).second.rfind(c.error, 0), 0u) << read_all(c.text).second;
    }
    // An unclosed quote with too long a value is refused for its length, and the row before it
    // survives.
    const auto [rows, error] = read_all("a\r\n\"" + std::string(CsvReader::kLongestValue + 10, 'x'));
    EXPECT_EQ(rows.size(), 1u);
    EXPECT_NE(error.find("runs on past"), std::string::npos) << error;
}

// A stream of endless commas that counts what was taken from it.
class EndlessCommas : public std::streambuf {
public:
    std::size_t taken = 0;

protected:
    int_type underflow() override {
        block_.assign(4096, ',');
        taken += block_.size();
        setg(block_.data(), block_.data(), block_.data() + block_.size());
        return traits_type::to_int_type(',');
    }

private:
    std::string block_;
};

TEST(CsvReader, RowWithAValueTooManyIsRefusedAtThatValue) {
    // a line of commas that never ends is refused after one block, not read to its end
    EndlessCommas commas;
    std::istream endless(&commas);
    CsvReader csv(endless);
    csv.limit_values(3, "the header names 3 fields");
    std::vector<std::string> row;
    EXPECT_FALSE(csv.next(row));
    EXPECT_EQ(csv.error(), "row 1 has more than 3 values, the header names 3 fields");
    EXPECT_LE(commas.taken, 2 * 64 * 1024u);

    struct Case {
        const char* text;
        std::size_t rows;  // read before the refusal
    } cases[] = {
        {"a,b\r\n1,2\r\n1,2,\r\n", 2},
        {"a,b\r\n\"1\",\"2\",\"3\"\r\n", 1},
        {"a,b\r\n,,\r\n", 1},  // empty values count
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        std::istringstream in(c.text);
        CsvReader limited(in);
        limited.limit_values(2, "the header names 2 fields");
        std::size_t n = 0;
        while (limited.next(row)) ++n;
        EXPECT_EQ(n, c.rows);
        EXPECT_EQ(limited.error(), "row " + std::to_string(c.rows + 1) + " has more than 2 values, the header names 2 fields");
    }
    // as many values, or fewer, pass the reader
    std::istringstream in("a,b\r\n1\r\n\"x,y\",\r\n");
    CsvReader limited(in);
    limited.limit_values(2, "the header names 2 fields");
    std::size_t n = 0;
    while (limited.next(row)) ++n;
    EXPECT_EQ(n, 3u);
    EXPECT_EQ(limited.error(), "");
}

// Rows that cross the reader's 64 KiB blocks come out whole.
TEST(CsvReader, RowsAcrossBlocks) {
    // About 329,000 bytes, which cross five block boundaries.
    std::string text;
    for (int i = 0; i < 20000; ++i) text += "\"value " + std::to_string(i) + "\",x\r\n";
    const auto [rows, error] = read_all(text);
    ASSERT_EQ(rows.size(), 20000u);
    // This row lies beyond the third boundary, so a value lost or doubled earlier would shift it.
    EXPECT_EQ(rows[12345], (std::vector<std::string>{"value 12345", "x"}));
}

// The separator is the one by which the first row names the most fields
// (here the names a to d); the rows are then split by it alone.
TEST(CsvReader, SeparatorFromTheFirstRow) {
    const auto names = [](const std::vector<std::string>& cells) {
        std::size_t n = 0;
        for (const auto& cell : cells) n += cell == "a" || cell == "b" || cell == "c" || cell == "d";
        return n;
    };
    struct Case {
        const char* text;
        char separator;
        Rows rows;
    } cases[] = {
        {"a,b\r\n1;2,3\r\n", ',', {{"a", "b"}, {"1;2", "3"}}},
        {"a;b\r\n1,5;2\r\n", ';', {{"a", "b"}, {"1,5", "2"}}},
        {"a\tb\n\"x\ty\"\t2,5\n", '\t', {{"a", "b"}, {"x\ty", "2,5"}}},
        {"\"a\";\"b\"\n", ';', {{"a", "b"}}},                // quoted names
        {"\"a,b\";c;d\n", ';', {{"a,b", "c", "d"}}},           // a comma inside quotes splits nothing
        {"\xEF\xBB\xBF" "a;b\n", ';', {{"a", "b"}}},         // after a byte-order mark
        {"a;b;c,d\n", ';', {{"a", "b", "c,d"}}},               // the most names win
        {"a;x,b\n", ',', {{"a;x", "b"}}},                       // a tie goes to the comma
        {"x;y\n", ',', {{"x;y"}}},                              // no names at all: the comma
        {"", ',', {}},
    };
    for (const Case& c : cases) {
        std::istringstream in(c.text);
        CsvReader csv(in);
        EXPECT_EQ(csv.detect_separator(names), c.separator) << c.text;
        Rows rows;
        std::vector<std::string> row;
        while (csv.next(row)) rows.push_back(row);
        EXPECT_EQ(rows, c.rows) << c.text;
        EXPECT_EQ(csv.error(), "") << c.text;
    }
}

}  // namespace
}  // namespace velmora::app::tool
