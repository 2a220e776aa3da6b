#pragma once
#include <cstddef>
#include <functional>
#include <istream>
#include <string>
#include <vector>

namespace velmora::app::tool {

// The rows of a CSV text as spreadsheets write it (RFC 4180: commas, CRLF
// or LF, values in double quotes with inner quotes doubled; or semicolons
// or tabs in place of the commas), read from a stream a block at a time. A
// UTF-8 byte-order mark at the start is skipped.
class CsvReader {
public:
    explicit CsvReader(std::istream& in) : in_(in) {}

    // Takes the separator by which the first row names the most fields: a
    // comma, a semicolon or a tab (the comma on a tie, and when none names
    // any). names counts the fields a row of cells names. Before the first
    // row; only the reader's first block is looked at.
    char detect_separator(const std::function<std::size_t(const std::vector<std::string>&)>& names);
    char separator() const { return separator_; }
    // "comma", "semicolon" or "tab".
    const char* separator_name() const { return separator_ == ';' ? "semicolon" : separator_ == '\t' ? "tab" : "comma"; }

    // The next row; false at the end of the text or on malformed CSV, which
    // error() then describes in plain words with its row.
    bool next(std::vector<std::string>& row);
    // The number of the row next() returned last (the first row is 1).
    std::size_t row_number() const { return rows_; }
    // From the next row on, a row may hold at most this many values: the
    // first one too many refuses it before the rest of its line is read.
    // `what` says where the limit comes from: "the header names 3 fields".
    void limit_values(std::size_t most, std::string what) {
        most_values_ = most;
        limit_text_ = std::move(what);
    }
    const std::string& error() const { return error_; }

    // A value may be this long; a longer one is taken for an unclosed quote.
    static constexpr std::size_t kLongestValue = 64 * 1024;

private:
    // The cells of the first row split by the separator, as far as the
    // first block holds it.
    std::vector<std::string> first_row_split_by(char separator);
    int get();   // the next byte, or -1 at the end
    int peek();
    bool fail(const std::string& text);

    std::istream& in_;
    std::vector<char> block_ = std::vector<char>(64 * 1024);
    std::size_t at_ = 0, end_ = 0;
    bool started_ = false;
    std::size_t rows_ = 0;
    std::size_t most_values_ = static_cast<std::size_t>(-1);
    std::string limit_text_;
    std::string error_;
    char separator_ = ',';
};

}  // namespace velmora::app::tool
