/*
 * Feeds printer bytes to read_as_line_printer and compares the sheets that come out. The first
 * test takes control bytes, overprinting and line overflow case by case, the second the page
 * length of 66 lines and how it meets form feeds. Two helpers turn text into bytes and reduce the
 * pages to their lines for comparison.
 */
#include "platform/linux/line_printer.h"

#include <gtest/gtest.h>

namespace velmora::platform {
namespace {

// The length goes along with the pointer, so a zero byte in the text does not end it.
std::vector<PrintedPage> read(std::string_view bytes) {
    return read_as_line_printer({reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()});
}

using Pages = std::vector<std::vector<std::string>>;

Pages lines_of(const std::vector<PrintedPage>& pages) {
    Pages out;
    for (const auto& p : pages) out.push_back(p.lines);
    return out;
}

TEST(LinePrinter, ReadsThePrintoutAsAPrinterPrintsIt) {
    struct Case {
        const char* name;
        std::string bytes;
        Pages pages;
    };
    // Some rows traced: in "ABC\r  X\r_" the two blanks leave A and B, X replaces C, and after the
    // second CR _ replaces A, giving "_BX". A form feed keeps the column as a line feed does, so
    // the B after "A\f\f" stands in the second column. In "A\bB\tC" B replaces A, and the tab goes
    // on to offset 8 for C. The explicit 7 keeps the zero byte in its string.
    const Case cases[] = {
        {"both line ends", "AB\r\nCD\n\rEF", {{"AB", "CD", "EF"}}},
        {"an empty line", "A\r\n\n\rB\r\n", {{"A", "", "B"}}},
        {"CR prints over the line, a blank leaves what is there", "ABC\r  X\r_", {{"_BX"}}},
        {"LF keeps the column", "AB\nCD", {{"AB", "  CD"}}},
        {"a form feed ends the page", "A\r\n\f\rB", {{"A"}, {"B"}}},
        {"two form feeds leave a blank sheet", "A\f\fB", {{"A"}, {}, {" B"}}},
        {"nothing after the last form feed is no sheet", "A\r\n\f\r", {{"A"}}},
        {"a form feed alone is a blank sheet", "\f", {{}}},
        {"nothing printed is no sheet", "\r\r\n\n", {}},
        {"past column 80 goes on in the next line", std::string(83, 'x'), {{std::string(80, 'x'), "xxx"}}},
        {"control bytes print nothing", std::string("\x1b" "A\x00" "B\x07\x7f" "C", 7), {{"ABC"}}},
        {"backspace and tab", "A\bB\tC", {{"B       C"}}},
        {"code page 437 letters stay bytes, 0xFF is a blank", "M\x81ller\xFF\xC9\xCD", {{"M\x81ller \xC9\xCD"}}},
    };
    for (const Case& c : cases) EXPECT_EQ(lines_of(read(c.bytes)), c.pages) << c.name;
}

// The 67th line starts a new page when no form feed came (the tape label
// and the tape list have none); a page ended there and then by a form feed
// leaves a blank sheet, as on paper.
TEST(LinePrinter, TheSixtySeventhLineStartsANewPage) {
    std::string bytes;
    for (int i = 1; i <= 140; ++i) bytes += "L" + std::to_string(i) + "\r\n";
    const auto pages = read(bytes);
    // 140 lines fill two pages of 66 and leave 8 for the third.
    ASSERT_EQ(pages.size(), 3u);
    EXPECT_EQ(pages[0].lines.size(), 66u);
    EXPECT_EQ(pages[0].lines.back(), "L66");
    EXPECT_EQ(pages[1].lines.front(), "L67");
    EXPECT_EQ(pages[2].lines, (std::vector<std::string>{"L133", "L134", "L135", "L136", "L137", "L138", "L139", "L140"}));

    std::string full;
    for (int i = 1; i <= 66; ++i) full += "X\r\n";
    EXPECT_EQ(read(full + "\fY").size(), 3u);
    // 61 line feeds and a form feed: one sheet.
    std::string page;
    // With the "PAGE 1" line that makes 62, short of 66, so the form feed is what ends the first
    // page and NEXT is on the second.
    for (int i = 1; i <= 61; ++i) page += "D" + std::to_string(i) + "\r\n";
    EXPECT_EQ(read(page + "PAGE 1\r\n\r\f\rNEXT").size(), 2u);
}

}  // namespace
}  // namespace velmora::platform
