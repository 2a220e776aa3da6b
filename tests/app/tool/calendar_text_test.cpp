/*
 * Checks the text helpers behind the calendar and contact exports by calling them directly:
 * escaping, line folding, identifiers made from content, and phone numbers reduced to what can be
 * dialled. No files or tool runs are involved.
 */
#include <gtest/gtest.h>

#include "app/tool/contact_writers.h"
#include "app/tool/icalendar.h"

namespace velmora::app::tool {
namespace {

TEST(CalendarText, EscapesWhatTheValueSyntaxUses) {
    EXPECT_EQ(calendar_text("a,b;c\\d"), "a\\,b\\;c\\\\d");
    // CR LF and a lone LF each become one written \n, with no carriage return left over.
    EXPECT_EQ(calendar_text("two\r\nlines\n"), "two\\nlines\\n");
    EXPECT_EQ(calendar_text("M\xc3\xbcller"), "M\xc3\xbcller");
}

// Every physical line at most 75 octets, continuation lines start with a
// blank, no UTF-8 character cut, and unfolding gives the line back.
TEST(CalendarText, FoldsAt75OctetsBetweenCharacters) {
    for (const std::string& line :
         {std::string(75, 'a'), std::string(76, 'a'), std::string(200, 'b'), "SUMMARY:" + std::string(66, 'x') + "\xc3\xbc" + "yz",
          std::string(40, 'c') + [] { std::string s; for (int i = 0; i < 60; ++i) s += "\xe2\x82\xac"; return s; }()}) {
        const std::string out = folded(line);
        ASSERT_GE(out.size(), 2u);
        EXPECT_EQ(out.substr(out.size() - 2), "\r\n");
        std::string unfolded;
        std::size_t start = 0;
        // Text after the last CR LF would be dropped here, which is why the ending is checked
        // first.
        for (std::size_t end; (end = out.find("\r\n", start)) != std::string::npos; start = end + 2) {
            const std::string physical = out.substr(start, end - start);
            EXPECT_LE(physical.size(), 75u);
            if (start > 0) {
                ASSERT_EQ(physical[0], ' ');
                // UTF-8 continuation octets have 10 as their top bits; one right after the blank
                // would mean a character was split.
                EXPECT_NE(static_cast<unsigned char>(physical[1]) & 0xC0, 0x80u) << "a character cut";
            }
            unfolded += start > 0 ? physical.substr(1) : physical;
        }
        EXPECT_EQ(unfolded, line);
    }
    // The loop would also accept needless folds; this pins that 75 octets stay on one line.
    EXPECT_EQ(folded(std::string(75, 'a')), std::string(75, 'a') + "\r\n");
}

TEST(CalendarText, UidsComeFromTheContentAlone) {
    EXPECT_EQ(content_uid("Lee\nBo\n12/25/90"), content_uid("Lee\nBo\n12/25/90"));
    EXPECT_NE(content_uid("Lee\nBo\n12/25/90"), content_uid("Lee\nBo\n12/26/90"));
    // The same letters with the line break moved by one: where one field ends and the next begins
    // must count too.
    EXPECT_NE(content_uid("Lee\nBo\n12/25/90"), content_uid("Le\neBo\n12/25/90"));
    EXPECT_EQ(content_uid("x").size(), 32u + 8u);
}

TEST(DialablePhone, PicturedTextsBecomeNumbersToDial) {
    // A group of zeros stands for digits not given: a zero area code is dropped, and a zero number
    // gives an empty text even with extension 12. Extensions lose their leading zeros, 00012
    // becoming 12, and a text without the picture's punctuation passes unchanged.
    const struct {
        const char* pictured;
        const char* dialable;
    } cases[] = {
        {"(555)-123-4567", "555-123-4567"},
        {"(000)-555-1234", "555-1234"},
        {"(000)-000-0000", ""},
        {"", ""},
        {"(555)-987-6543 ext 00012", "555-987-6543;ext=12"},
        {"(555)-987-6543 ext 00000", "555-987-6543"},
        {"(000)-000-0000 ext 00000", ""},
        {"(000)-000-0000 ext 00012", ""},
        {"(555) 123-4567", "555-123-4567"},
        {"5551234", "5551234"},
    };
    for (const auto& c : cases) EXPECT_EQ(dialable_phone(c.pictured), c.dialable) << c.pictured;
}

}  // namespace
}  // namespace velmora::app::tool
