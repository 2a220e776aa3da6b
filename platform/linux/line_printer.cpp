/*
 * Replays a printout byte by byte on a simulated print head and collects the finished sheets. feed
 * moves the row and column or stores a character, line_feed and eject close pages, and finish
 * hands the list over, so it must be the last call.
 */
#include "platform/linux/line_printer.h"

namespace velmora::platform {

namespace {

class LinePrinter {
public:
    void feed(std::uint8_t b) {
        switch (b) {
            case '\r': column_ = 0; return;
            case '\n': line_feed(); return;
            case '\f': eject(); return;
            case '\b':
                if (column_ > 0) --column_;
                return;
            case '\t': column_ = (column_ / 8 + 1) * 8; return;
            default: break;
        }
        if (b < 0x20 || b == 0x7F) return;
        // Wrapping waits for the next printing character: after exactly 80 characters the column
        // is 80, and a CR LF then gives no extra line.
        if (column_ >= kPageColumns) {
            line_feed();
            column_ = 0;
        }
        // 0xFF is code page 437's no-break space: a blank.
        if (b != ' ' && b != 0xFF) {
            auto& lines = page_.lines;
            if (lines.size() <= static_cast<std::size_t>(row_)) lines.resize(row_ + 1);
            std::string& line = lines[row_];
            if (line.size() <= static_cast<std::size_t>(column_)) line.resize(column_ + 1, ' ');
            line[column_] = static_cast<char>(b);
            printed_ = true;
        }
        ++column_;
    }

    std::vector<PrintedPage> finish() {
        if (printed_) eject();
        return std::move(pages_);
    }

private:
    void line_feed() {
        // Rows run from 0 to 65, so the 66th line feed ejects the page.
        if (++row_ == kPageLines) eject();
    }
    // The column survives an eject, as only CR, backspace, tab, wrapping or printing changes it.
    void eject() {
        pages_.push_back(std::move(page_));
        page_ = {};
        row_ = 0;
        printed_ = false;
    }

    std::vector<PrintedPage> pages_;
    PrintedPage page_;
    int row_ = 0;
    int column_ = 0;
    bool printed_ = false;
};

}  // namespace

std::vector<PrintedPage> read_as_line_printer(std::span<const std::uint8_t> bytes) {
    LinePrinter printer;
    for (std::uint8_t b : bytes) printer.feed(b);
    return printer.finish();
}

}  // namespace velmora::platform
