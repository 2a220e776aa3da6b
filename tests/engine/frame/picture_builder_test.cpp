/*
 * Checks the records that picture_descriptor() builds from textual picture notations, byte by
 * byte. A descriptor starts with a kind byte and a 24-byte header; a layout with columns of its
 * own adds two token bytes per column, the character and its code. Small helpers turn tokens and
 * header into short strings, so that a table row can state a whole layout and a failure shows
 * where it differs. The last test covers notations that must be refused.
 */
#include "engine/frame/picture_builder.h"

#include <gtest/gtest.h>

#include <stdexcept>

#include "engine/frame/declaration_kinds.h"
#include "tests/engine/frame/picture_test_support.h"

namespace velmora::frame {
namespace {

using testing::Pic;
namespace pn = picture::numeric;

// One hex digit per column from the low four bits of the code byte, then ! for the marked column
// and z for a digit that goes blank as a leading zero. For ##,###.## that gives 7z7z17z7z7!677: 7
// is a digit, 1 the thousands separator and 6 the decimal point.
std::string codes(const Pic& p) {
    std::string s;
    for (int i = 0; i < p.width(); ++i) {
        const std::uint8_t b = p.record()[picture::kTokens + 2 * i + 1];
        s += static_cast<char>("0123456789ABCDEF"[b & 0x0F]);
        if (b & picture::kLast) s += '!';
        if (b & picture::kZeroAsBlank) s += 'z';
    }
    return s;
}

std::string chars(const Pic& p) {
    std::string s;
    for (int i = 0; i < p.width(); ++i) s += static_cast<char>(p.record()[picture::kTokens + 2 * i]);
    return s;
}

// Record bytes 2 to 23 in hex.
std::string header(const Pic& p) {
    std::string s;
    for (std::size_t i = 2; i < picture::kTokens; ++i) {
        if (!s.empty()) s += ' ';
        s += "0123456789abcdef"[p.record()[i] >> 4];
        s += "0123456789abcdef"[p.record()[i] & 0x0F];
    }
    return s;
}

TEST(PictureBuilder, NumericRecordOfTheCostPicture) {
    const Pic p("number 9.2 [##,###.##]");
    const std::uint8_t* r = p.record();
    EXPECT_EQ(p.descriptor[0], kind::kPicture);
    EXPECT_EQ(p.descriptor.size(), 1u + 24u + 2u * 9u);
    EXPECT_EQ(r[0], 9);
    EXPECT_EQ(r[1], picture::kAlways | picture::kTypeNumeric);
    // Positions count from 0, separators included: in ##,###.## the last integer digit is column
    // 5, the point 6 and the last place 8.
    EXPECT_EQ(r[picture::kLastIntegerPosition], 5);
    EXPECT_EQ(r[picture::kFirstDigitPosition], 0);
    EXPECT_EQ(r[picture::kLastPosition], 8);
    EXPECT_EQ(r[picture::kDigitPositions], 7);
    EXPECT_EQ(r[pn::kIntegerDigits], 5);
    EXPECT_EQ(r[pn::kPlaces], 2);
    EXPECT_EQ(r[pn::kPointPosition], 6);
    EXPECT_EQ(r[pn::kPointChar], '.');
    EXPECT_EQ(r[pn::kFill], ' ');
    EXPECT_EQ(r[pn::kFlags], pn::kFillLeading);
    EXPECT_EQ(r[pn::kPinned], 0);
    EXPECT_EQ(chars(p), "##,###.##");
    // Every integer digit but the last suppresses a leading zero; the last is marked.
    EXPECT_EQ(codes(p), "7z7z17z7z7!677");
}

TEST(PictureBuilder, CurrencyAndSigns) {
    const Pic dollars("number 9.2 [$#,###.##]");
    EXPECT_EQ(codes(dollars), "97z17z7z7!677");
    EXPECT_EQ(dollars.record()[pn::kCurrency], '$');
    // The low bits of the flags count the currency characters, 1 for $ here and 2 for DM below.
    EXPECT_EQ(dollars.record()[pn::kFlags], pn::kFillLeading | pn::kHasCurrency | 1);
    EXPECT_EQ(dollars.record()[picture::kFirstDigitPosition], 1);

    // Braces enclose currency text of several letters and take no column themselves: in
    // -DM####.##- the sign is at 0, DM at 1 and 2, the digits start at 3 and the closing sign is
    // at 10.
    const Pic signs("number 11.2 [-{DM}####.##-] float");
    const std::uint8_t* r = signs.record();
    EXPECT_EQ(chars(signs), "-DM####.##-");
    EXPECT_EQ(r[pn::kLeadingSign], '-');
    EXPECT_EQ(r[pn::kLeadingSignPosition], 0);
    EXPECT_EQ(r[pn::kTrailingSign], '-');
    EXPECT_EQ(r[pn::kTrailingSignPosition], 10);
    EXPECT_EQ(r[pn::kCurrency], 'D');
    EXPECT_EQ(r[pn::kCurrency + 1], 'M');
    EXPECT_EQ(r[pn::kFlags], 2 | pn::kFloat | pn::kHasCurrency | pn::kHasLeadingSign | pn::kHasTrailingSign);
    EXPECT_EQ(r[picture::kFirstDigitPosition], 3);
    EXPECT_EQ(codes(signs), "3997z7z7z7!6778");

    EXPECT_EQ(Pic("number 9.2 [(####.##)] pinned").record()[pn::kPinned], 1);
    EXPECT_EQ(Pic("number 7.2 blank").record()[1], picture::kAlways | picture::kBlankWhenZero);
    const Pic stars("number 7.2 fill=*");
    EXPECT_EQ(stars.record()[pn::kFill], '*');
    EXPECT_EQ(codes(stars), "7777!677");  // the fill shows instead of blanks
}

// Without a layout one is made: width 7 with 2 places leaves 7 - 2 - 1 = 4 integer digits, the 1
// being the point.
TEST(PictureBuilder, PlainNumbersTakeTheirLayoutFromWidthAndPlaces) {
    EXPECT_EQ(chars(Pic("number 3")), "###");
    EXPECT_EQ(Pic("number 3").record()[pn::kPointPosition], 3);  // no point: the width
    EXPECT_EQ(chars(Pic("number 7.2")), "####.##");
    EXPECT_EQ(Pic("number 7.2").descriptor, Pic("number 7.2 [####.##]").descriptor);
}

// Every step of reading a number notation, as the record it gives: the
// layout's tokens, the integer digits' marks, the layout bytes and flags.
TEST(PictureBuilder, NumberRecordsByNotation) {
    // Codes separate characters that look alike. In ##.##.## the first point is the decimal point,
    // code 6, and the second plain text, code 2; in --#### the first minus is the sign, code 3,
    // and the second is text. In an exponential layout 4 marks the E and 5 the exponent's sign,
    // which is kept as + even when written as -.
    struct Case {
        const char* notation;
        const char* chars;
        const char* codes;
        const char* header;  // bytes 2 to 23
    } cases[] = {
        {"number 3", "###", "7z7z7!",
         "02 00 02 03 03 00 03 2e 00 00 00 00 20 00 00 00 00 00 00 00 80 00"},
        {"number 3.2", ".##", "677",
         "00 01 02 02 00 02 00 2e 00 00 00 00 20 00 00 00 00 00 00 00 80 00"},
        {"number 5.2 [$$.##]", "$$.##", "99677",
         "01 03 04 02 00 02 02 2e 00 00 00 00 20 24 24 00 00 00 00 00 92 00"},
        {"number 9.2 [##,###.##] nofill", "##,###.##", "7z7z17z7z7!677",
         "05 00 08 07 05 02 06 2e 00 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"number 10.2 [-##,###.##] float", "-##,###.##", "37z7z17z7z7!677",
         "06 01 09 07 05 02 07 2e 2d 00 00 00 00 00 00 00 00 00 00 00 28 00"},
        {"number 10.2 [-##,###.##] float fill=*", "-##,###.##", "3771777!677",
         "06 01 09 07 05 02 07 2e 2d 00 00 00 2a 00 00 00 00 00 00 00 a8 00"},
        {"number 7.2 blank fill=0", "####.##", "7777!677",
         "03 00 06 06 04 02 04 2e 00 00 00 00 30 00 00 00 00 00 00 00 80 00"},
        {"number 8.2 [$-###.##] pinned", "$-###.##", "937z7z7!677",
         "04 02 07 05 03 02 05 2e 2d 01 00 00 00 24 00 00 00 00 00 00 39 01"},
        {"number 9.2 [(####.##)]", "(####.##)", "37z7z7z7!6778",
         "04 01 08 06 04 02 05 2e 28 00 29 08 20 00 00 00 00 00 00 00 e0 00"},
        {"number 12.2 [-{EUR}#,###.##] float", "-EUR#,###.##", "39997z17z7z7!677",
         "08 04 0b 06 04 02 09 2e 2d 00 00 00 00 45 55 52 00 00 00 00 3b 00"},
        {"number 9 [#-##-####]", "#-##-####", "7z27z7z27z7z7z7!",
         "08 00 08 07 07 00 09 2e 00 00 00 00 20 00 00 00 00 00 00 00 80 00"},
        {"number 8.4 [##.##.##]", "##.##.##", "7z7!677277",
         "01 00 07 06 02 04 02 2e 00 00 00 00 20 00 00 00 00 00 00 00 80 00"},
        {"number 6 [--####]", "--####", "327z7z7z7!",
         "05 02 05 04 04 00 06 2e 2d 00 00 00 20 00 00 00 00 00 00 00 a0 00"},
        {"number 10.2 [{Fr} ###.##-]", "Fr ###.##-", "9927z7z7!6778",
         "05 03 09 05 03 02 06 2e 00 00 2d 09 20 46 72 00 00 00 00 00 d2 00"},
        {"exponential [ #.####E+##]", " #.####E+##", "37!677774577",
         "01 01 0a 07 01 04 02 2e 07 00 00 00 00 00 00 00 00 00 00 00 00 00"},
        {"exponential 15 [-##,###.##e-###] blank", " ##,###.##e+###", "37z7z17z7z7!67745777",
         "06 01 0e 0a 05 02 07 2e 0a 00 00 00 00 00 00 00 00 00 00 00 00 00"},
    };
    for (const Case& c : cases) {
        const Pic p(c.notation);
        EXPECT_EQ(chars(p), c.chars) << c.notation;
        EXPECT_EQ(codes(p), c.codes) << c.notation;
        EXPECT_EQ(header(p), c.header) << c.notation;
        // entry_size() works out the length from the bytes alone and must agree with what was
        // built.
        EXPECT_EQ(entry_size(p.descriptor.data()), p.descriptor.size()) << c.notation;
    }
}

// Exponent digits count as digit positions but not as places: 1 + 4 + 2 gives 7, with 4 places.
// The leading blank is the column for the number's sign, code 3.
TEST(PictureBuilder, ExponentialRecord) {
    const Pic p("exponential [ #.####E+##]");
    const std::uint8_t* r = p.record();
    EXPECT_EQ(r[1], picture::kAlways | picture::kTypeExponential);
    EXPECT_EQ(codes(p), "37!677774577");
    EXPECT_EQ(r[pn::kExponentMarkerPosition], 7);
    EXPECT_EQ(r[pn::kIntegerDigits], 1);
    EXPECT_EQ(r[pn::kPlaces], 4);
    EXPECT_EQ(r[picture::kDigitPositions], 7);
}

// Dates use the same token codes, the slashes as plain text with code 2, so the six digit
// positions leave them out.
TEST(PictureBuilder, DateStyleOne) {
    const Pic p("date style 1");
    const std::uint8_t* r = p.record();
    EXPECT_EQ(r[0], 8);
    EXPECT_EQ(r[1], picture::kAlways | picture::kTypeDate);
    EXPECT_EQ(chars(p), "##/##/##");
    // The first month digit shows a blank for a leading zero; the last position is marked.
    EXPECT_EQ(codes(p), "7z7277277!");
    EXPECT_EQ(r[picture::kDigitPositions], 6);
    EXPECT_EQ(r[picture::date::kStyle], 1);
    EXPECT_EQ(r[picture::date::kSeparator], '/');
}

TEST(PictureBuilder, DateAndTimeWidthsByStyle) {
    // Indexed by style; element 0 is a filler, since styles start at 1.
    const int date_widths[13] = {0, 8, 10, 12, 21, 8, 10, 9, 11, 8, 10, 6, 8};
    for (int s = 1; s <= 12; ++s) {
        const Pic p("date style " + std::to_string(s));
        EXPECT_EQ(p.width(), date_widths[s]) << s;
        EXPECT_EQ(p.record()[picture::date::kStyle], s);
        EXPECT_EQ(entry_size(p.descriptor.data()), p.descriptor.size()) << s;
    }
    const int time_widths[5] = {0, 5, 4, 7, 8};
    for (int s = 1; s <= 4; ++s) {
        const Pic p("time style " + std::to_string(s));
        EXPECT_EQ(p.width(), time_widths[s]) << s;
        EXPECT_EQ(p.record()[1], picture::kAlways | picture::kTypeTime);
        EXPECT_EQ(p.record()[picture::time::kStyle], s);
    }
    // A quoted character after the style replaces its usual separator.
    EXPECT_EQ(Pic("date style 4 \" \"").record()[picture::date::kSeparator], ' ');
}

// The flag keeps which letter enclosed the pattern, so pattern_header_text() can give back the
// notation as it was written.
TEST(PictureBuilder, PatternsKeepTheirLowercaseFlag) {
    const Pic upper("P##/##P");
    EXPECT_EQ(upper.record()[1], picture::kAlways | picture::kTypePattern);
    EXPECT_EQ(upper.record()[picture::pattern::kLowercase], 0);
    EXPECT_EQ(upper.record()[picture::kDigitPositions], 4);
    EXPECT_EQ(codes(upper), "77277!");
    const Pic phone("p(###)-###-#### ext #####p");
    EXPECT_EQ(phone.width(), 24);
    EXPECT_EQ(phone.record()[picture::pattern::kLowercase], 1);
    EXPECT_EQ(phone.record()[picture::kDigitPositions], 15);
    EXPECT_EQ(pattern_header_text(phone.record()), "p(###)-###-#### ext #####p");
    EXPECT_EQ(pattern_header_text(upper.record()), "P##/##P");
    // The pattern notation: ^ suppresses a leading zero, \ escapes.
    const Pic marked("pattern ^#\\#");
    // Three columns, all with the character #: a digit that may go blank, a plain digit and, after
    // the backslash, a literal #. The code alone tells the last from a digit.
    EXPECT_EQ(codes(marked), "7z72!");
    EXPECT_EQ(chars(marked), "###");
    EXPECT_EQ(Pic("pattern (###) ###-####").descriptor.size(), Pic("P(###) ###-####P").descriptor.size());
}

// A text picture needs no tokens, so the descriptor is 1 + 24 = 25 bytes whatever the width, and
// @S is another spelling of text.
TEST(PictureBuilder, StringPicturesOfEveryApplicationWidth) {
    for (int w = 1; w <= 48; ++w) {
        const Pic p("text " + std::to_string(w));
        EXPECT_EQ(p.descriptor.size(), 25u);
        EXPECT_EQ(p.record()[0], w);
        EXPECT_EQ(p.record()[1], picture::kAlways | picture::kTypeString);
        EXPECT_EQ(entry_size(p.descriptor.data()), 25u);
        EXPECT_EQ(Pic("@S" + std::to_string(w)).descriptor, p.descriptor);
    }
}

// Reads the records through PictureRecord, and so checks its accessors along with the builder. The
// digit count leaves out separators and currency: $#,###.## is 9 wide with 6 digits.
TEST(PictureBuilder, EveryApplicationPictureHasItsWidthAndType) {
    struct Case {
        const char* notation;
        int width;
        int type;
        int digits;
    } cases[] = {
        {"number 3", 3, picture::kTypeNumeric, 3},
        {"number 7 [###,###]", 7, picture::kTypeNumeric, 6},
        {"number 7.2 [####.##]", 7, picture::kTypeNumeric, 6},
        {"number 8.2 [$####.##]", 8, picture::kTypeNumeric, 6},
        {"number 9.2 [##,###.##]", 9, picture::kTypeNumeric, 7},
        {"number 9.2 [$#,###.##]", 9, picture::kTypeNumeric, 6},
        {"number 10.2 [###,###.##]", 10, picture::kTypeNumeric, 8},
        {"date style 1", 8, picture::kTypeDate, 6},
        {"P##/##P", 5, picture::kTypePattern, 4},
        {"P##/##/##P", 8, picture::kTypePattern, 6},
        {"p(###) ###-####p", 14, picture::kTypePattern, 10},
        {"p(###)-###-####p", 14, picture::kTypePattern, 10},
        {"p(###)-###-#### ext #####p", 24, picture::kTypePattern, 15},
    };
    for (const Case& c : cases) {
        const Pic p(c.notation);
        const PictureRecord r(p.record());
        EXPECT_EQ(r.width(), c.width) << c.notation;
        EXPECT_EQ(r.type(), c.type) << c.notation;
        EXPECT_EQ(r.byte(picture::kDigitPositions), c.digits) << c.notation;
        EXPECT_EQ(r.byte(picture::kTypeByte) & picture::kAlways, picture::kAlways) << c.notation;
        EXPECT_EQ(entry_size(p.descriptor.data()), p.descriptor.size()) << c.notation;
    }
    // Only asks that the pictures in this list build at all.
    for (const std::string& n : testing::application_pictures()) EXPECT_NO_THROW(picture_descriptor(n)) << n;
}

// Among the refusals: [####.##] is 7 columns, not the stated 9; number 2.2 needs a third column
// for its point; [----] has no digit; {DM### lacks its closing brace; #.##E## lacks the exponent's
// sign; text 0 and text 256 fall outside what the one width byte can usefully hold. The exception
// must be std::invalid_argument, not some other type.
TEST(PictureBuilder, RefusesNotationsItCannotRead) {
    for (const char* bad : {"", "number", "number 9.2 [####.##]", "number 7.2 [####.###]", "number 5 [#####] sideways",
                            "date style 13", "date style 0", "time style 5", "text 0", "text 256", "@Sx",
                            "exponential [#.##]", "exponential [#.##E##]", "number 12 [{TOOLONG!}####]", "nonsense",
                            "number 2.2", "number 7 [{DM###]", "number 8 [$##$####]", "number 4 [----]",
                            "number 7.2 fill=**", "number 7.2 [####.##"})
        EXPECT_THROW(picture_descriptor(bad), std::invalid_argument) << bad;
}

}  // namespace
}  // namespace velmora::frame
