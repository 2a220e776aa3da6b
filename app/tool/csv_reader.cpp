/*
 * Reads separated values from a stream, block by block, into rows. peek() and get() deliver single
 * bytes, refill the block and skip a byte order mark at the start; next() builds a row from them.
 * detect_separator judges the first row while it is still unread in the block, so it belongs
 * before the first next(). next() returns false at the end of input and on an error alike; only an
 * error sets error_, and it stops all later reading.
 */
#include "app/tool/csv_reader.h"

namespace velmora::app::tool {

int CsvReader::peek() {
    if (at_ == end_) {
        if (!in_) return -1;
        in_.read(block_.data(), static_cast<std::streamsize>(block_.size()));
        end_ = static_cast<std::size_t>(in_.gcount());
        at_ = 0;
        if (end_ == 0) return -1;
    }
    if (!started_) {
        started_ = true;
        static constexpr char kByteOrderMark[] = "\xEF\xBB\xBF";
        if (end_ - at_ >= 3 && std::string(block_.data() + at_, 3) == kByteOrderMark) {
            at_ += 3;
            return peek();
        }
    }
    // Through unsigned char, so that a byte 0xFF gives 255 and is not taken for the -1 of the end.
    return static_cast<unsigned char>(block_[at_]);
}

int CsvReader::get() {
    const int c = peek();
    if (c >= 0) ++at_;
    return c;
}

std::vector<std::string> CsvReader::first_row_split_by(char separator) {
    std::vector<std::string> cells(1);
    bool quoted = false;
    // Leaves at_ alone, so next() still reads this row; a row longer than the block is judged by
    // its beginning.
    for (std::size_t i = at_; i < end_; ++i) {
        const char c = block_[i];
        if (c == '"') quoted = !quoted;  // a doubled quote inside turns it off and on again
        else if (!quoted && (c == '\n' || c == '\r')) break;
        else if (!quoted && c == separator) cells.emplace_back();
        else cells.back() += c;
    }
    return cells;
}

char CsvReader::detect_separator(const std::function<std::size_t(const std::vector<std::string>&)>& names) {
    if (peek() < 0) return separator_;
    std::size_t best = 0;
    for (const char candidate : {',', ';', '\t'}) {
        const std::size_t named = names(first_row_split_by(candidate));
        // On a tie the earlier candidate stays, and when no name is recognized separator_ keeps
        // its value.
        if (named > best) {
            best = named;
            separator_ = candidate;
        }
    }
    return separator_;
}

namespace {
std::string plural_values(std::size_t n) { return std::to_string(n) + (n == 1 ? " value" : " values"); }
}  // namespace

bool CsvReader::fail(const std::string& text) {
    // rows_ counts finished rows, so the row being read is one more.
    error_ = "row " + std::to_string(rows_ + 1) + ": " + text;
    return false;
}

bool CsvReader::next(std::vector<std::string>& row) {
    row.clear();
    if (!error_.empty() || peek() < 0) return false;
    std::string value;
    auto column = [&] { return "column " + std::to_string(row.size() + 1); };
    for (;;) {
        int c = get();
        if (c == '"') {
            // A quoted value: up to the quote that is not doubled.
            for (;;) {
                c = get();
                if (c < 0) return fail("the quoted value in " + column() + " is never closed (a quote mark is missing)");
                if (c == '"') {
                    // A doubled quote is one quote mark of the value: "a""b" gives a"b.
                    if (peek() != '"') break;
                    get();
                }
                value += static_cast<char>(c);
                if (value.size() > kLongestValue)
                    return fail("the quoted value in " + column() + " runs on past " + std::to_string(kLongestValue) +
                                " bytes (a quote mark is missing?)");
            }
            c = get();
            if (c != separator_ && c != '\r' && c != '\n' && c >= 0)
                return fail("after the closing quote of " + column() + " comes more than a " + separator_name() +
                            " or the end of the row");
        } else {
            while (c >= 0 && c != separator_ && c != '\r' && c != '\n') {
                if (c == '"')
                    return fail("a quote mark inside the unquoted value in " + column() +
                                ": put the whole value in quotes and double the quote marks inside");
                value += static_cast<char>(c);
                if (value.size() > kLongestValue)
                    return fail("the value in " + column() + " is longer than " + std::to_string(kLongestValue) +
                                " bytes");
                c = get();
            }
        }
        // Also reached with nothing read: an empty line is a row of one empty value, and "a," ends
        // in an empty second one.
        row.push_back(std::move(value));
        value.clear();
        if (c == separator_) {
            // A separator means another value follows, so with a limit of 3 "a,b,c" passes and
            // "a,b,c," fails.
            if (row.size() == most_values_) {
                error_ = "row " + std::to_string(rows_ + 1) + " has more than " + plural_values(most_values_) + ", " +
                         limit_text_;
                return false;
            }
            continue;
        }
        if (c == '\r' && peek() == '\n') get();
        ++rows_;
        return true;
    }
}

}  // namespace velmora::app::tool
