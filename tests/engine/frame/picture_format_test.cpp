/*
 * Runs values through pictures in both directions: format() turns stored text into what a field
 * shows, and deformat() turns shown or typed text back into the plain value. Tables of picture,
 * input and expected text drive most tests, grouped by picture type. Two rules recur: shown text
 * has exactly the width of the picture, and input that cannot be read or does not fit gives a
 * defined result, such as zero, asterisks or the empty template.
 */
#include "engine/frame/picture_format.h"

#include <gtest/gtest.h>

#include <cstring>

#include "tests/engine/frame/picture_test_support.h"

namespace velmora::frame {
namespace {

using testing::Pic;

struct Case {
    const char* picture;
    const char* value;
    const char* shown;
};

void expect_formats(std::initializer_list<Case> cases) {
    for (const Case& c : cases) {
        const Pic p(c.picture);
        const std::string shown = p.format(c.value);
        EXPECT_EQ(shown, c.shown) << c.picture << " <- \"" << c.value << "\"";
        // Checked for each row, so the asterisks for a value too large must fill the width as
        // well.
        EXPECT_EQ(shown.size(), static_cast<std::size_t>(p.width())) << c.picture;
    }
}

struct Back {
    const char* picture;
    const char* text;
    const char* plain;
};

void expect_deformats(std::initializer_list<Back> cases) {
    for (const Back& c : cases)
        EXPECT_EQ(Pic(c.picture).deformat(c.text), c.plain) << c.picture << " <- \"" << c.text << "\"";
}

// 1234567 has seven integer digits and the layout six, so the whole field turns to asterisks; no
// digits are silently cut off.
TEST(NumericPicture, WorkedExamples) {
    expect_formats({
        {"number 10.2 [###,###.##]", "1234.5", "  1,234.50"},
        {"number 10.2 [###,###.##]", "0", "      0.00"},
        {"number 10.2 [###,###.##]", "0.005", "      0.01"},
        {"number 10.2 [###,###.##]", "1234567", "**********"},
        {"number 10.2 [###,###.##]", "-5", "      5.00"},  // no sign position
        {"number 3", "30.5", " 31"},                          // average days
        {"number 8.2 [$####.##]", "22.75", "$  22.75"},      // average amount
        {"number 9.2 [$#,###.##]", "1234.5", "$1,234.50"},
        {"number 7 [###,###]", "123456", "123,456"},
        {"number 7 [###,###]", "12", "     12"},
        {"number 7.2 [####.##]", "9999.99", "9999.99"},
        {"number 7.2 [####.##]", "12345", "*******"},  // the form's cost shows a larger stored cost so
    });
}

// Rounding comes before the check for room: 99999.995 becomes 100000.00, six integer digits for a
// layout of five. Text that is not entirely a number, such as 12abc or 1e, counts as zero; no
// leading part of it is used.
TEST(NumericPicture, ParsingAndRounding) {
    expect_formats({
        {"number 9.2 [##,###.##]", "  12.5  \t\r\n", "    12.50"},  // blanks and controls trimmed
        {"number 9.2 [##,###.##]", "2.125", "     2.13"},           // half rounds up
        {"number 9.2 [##,###.##]", "2.124", "     2.12"},
        {"number 9.2 [##,###.##]", "99999.994", "99,999.99"},
        {"number 9.2 [##,###.##]", "99999.995", "*********"},  // the carry adds an integer digit
        {"number 9.2 [##,###.##]", "9.995", "    10.00"},
        {"number 9.2 [##,###.##]", "1.5e+3", " 1,500.00"},
        {"number 9.2 [##,###.##]", "1.5E-2", "     0.02"},
        {"number 9.2 [##,###.##]", "+7", "     7.00"},
        {"number 9.2 [##,###.##]", "007.50", "     7.50"},
        {"number 9.2 [##,###.##]", "12abc", "     0.00"},  // not a number: zero
        {"number 9.2 [##,###.##]", "1-2", "     0.00"},
        {"number 9.2 [##,###.##]", "1.2.3", "     0.00"},
        {"number 9.2 [##,###.##]", "", "     0.00"},
        {"number 9.2 [##,###.##]", "1e", "     0.00"},
        {"number 3", "0.4", "  0"},
        {"number 3", "0.5", "  1"},
        {"number 3", "999.5", "***"},
    });
}

// A fixed sign or currency stays in its column. With float both move up to the first digit, the
// sign nearest to it, so -5 shows as $-5.00 even where the layout puts the minus first. A value
// below one still shows a 0 before the point and needs a digit column for it: 0.5 fits $#.## but
// not $.##.
TEST(NumericPicture, SignsFloatingSignAndCurrency) {
    expect_formats({
        // Fixed signs: the sign character for a negative value, else a blank.
        {"number 10.2 [-##,###.##]", "-5", "-     5.00"},
        {"number 10.2 [-##,###.##]", "5", "      5.00"},
        {"number 10.2 [##,###.##-]", "-1234", " 1,234.00-"},
        {"number 10.2 [##,###.##-]", "1234", " 1,234.00 "},
        {"number 9.2 [(####.##)]", "-5", "(   5.00)"},
        // Floating: sign, then currency, immediately left of the number.
        {"number 10.2 [-##,###.##] float", "-5", "     -5.00"},
        {"number 10.2 [-##,###.##] float", "-12345", "-12,345.00"},
        {"number 9.2 [$#,###.##] float", "5", "    $5.00"},
        {"number 9.2 [$#,###.##] float", "1234", "$1,234.00"},
        {"number 10.2 [-$#,###.##] float", "-5", "    $-5.00"},
        {"number 10.2 [-$#,###.##] float", "5", "     $5.00"},
        {"number 12.2 [-{EUR}#,###.##] float", "-1234.5", "EUR-1,234.50"},
        // Floating, but pinned to the fixed places.
        {"number 8.2 [$-###.##] pinned", "-5", "$-  5.00"},
        {"number 8.2 [$-###.##] pinned", "5", "$   5.00"},
        // Negative zero shows no sign.
        {"number 10.2 [-##,###.##]", "-0.001", "      0.00"},
    });
    // The floating characters need room: a fraction alone then shows asterisks.
    expect_formats({
        {"number 4.2 [$.##] float", "0.5", "****"},
        {"number 5.2 [$#.##] float", "0.5", "$0.50"},
        {"number 6.2 [-$#.##] float", "-0.5", "$-0.50"},
        {"number 5.2 [-$.##] float", "-0.5", "*****"},
        {"number 3.2 [.##]", "0.5", "***"},
        {"number 3.2 [.##]", "0", "***"},
        {"number 4.2 [$.##]", "0.5", "****"},  // the place left of the point is the currency's
        {"number 3 [##$] float", "12", "***"},  // no place left of the number for the currency
    });
    // Each step that places signs and currency, alone and together.
    expect_formats({
        {"number 10.2 [{Fr} ###.##-]", "-5", "Fr   5.00-"},
        {"number 10.2 [{Fr} ###.##-] float", "-5", "   Fr5.00-"},
        {"number 7.2 [-###.##] pinned", "-5", "-  5.00"},
        {"number 7.2 [-###.##] pinned", "5", "   5.00"},
        {"number 10.2 [-##,###.##] float fill=*", "-5", "     -5.00"},  // floating blanks the fill
        {"number 5 [$(##)] float", "-5", " $(5)"},
        {"number 3 [$-#] float", "-5", "$-5"},
    });
}

// The fill covers the columns before the first digit shown, the comma among them: 12.5 gives four
// asterisks. With nofill the comma stays and only the leading zeros go blank. The blank option
// looks at the rounded value, so 0.001 blanks the field and 0.01 does not.
TEST(NumericPicture, FillBlankWhenZeroAndTemplate) {
    expect_formats({
        {"number 9.2 [##,###.##] fill=*", "12.5", "****12.50"},
        {"number 9.2 [##,###.##] fill=*", "0", "*****0.00"},
        {"number 9.2 [##,###.##] fill=0", "12.5", "000012.50"},
        {"number 9.2 [##,###.##] nofill", "12.5", "  , 12.50"},
        {"number 9.2 [##,###.##] blank", "0", "         "},
        {"number 9.2 [##,###.##] blank", "0.001", "         "},  // rounds to zero
        {"number 9.2 [##,###.##] blank", "0.01", "     0.01"},
        {"number 9.2 [##,###.##] blank", "junk", "         "},
    });
}

// Separators and currency fall away, and a minus or parentheses give the sign. Trailing zeros go
// too, but one decimal remains if the picture has places: 1,234.50 gives 1234.5 and 12.00 gives
// 12.0. A field of asterisks reads as zero, so an overflowed value does not survive the way back.
TEST(NumericPicture, Deformat) {
    expect_deformats({
        {"number 10.2 [###,###.##]", "  1,234.50", "1234.5"},
        {"number 10.2 [###,###.##]", "      0.00", "0.0"},
        {"number 10.2 [###,###.##]", "     12.00", "12.0"},
        {"number 10.2 [###,###.##]", "     12.50", "12.5"},
        {"number 10.2 [###,###.##]", "**********", "0.0"},
        {"number 10.2 [-##,###.##]", "-     5.00", "-5.0"},
        {"number 10.2 [##,###.##-]", " 1,234.00-", "-1234.0"},
        {"number 9.2 [(####.##)]", "(   5.00)", "-5.0"},
        {"number 10.2 [-##,###.##] float", "     -5.00", "-5.0"},  // a sign in a digit position
        {"number 10.2 [-##,###.##] float", "-12,345.00", "-12345.0"},
        {"number 9.2 [$#,###.##] float", "    $5.00", "5.0"},
        {"number 9.2 [$#,###.##]", "$1,234.56", "1234.56"},
        {"number 3", "  7", "7"},
        {"number 3", "   ", "0"},
        {"number 3", "1 2", "102"},  // a blank in a digit position is a zero
        {"number 3", "12345", "123"},  // not beyond the width
        {"number 3", "", "0"},
    });
}

// Sets values far beyond the layouts, up to 1e+300, against signs, floating currency and
// exponents. Only the length is compared.
TEST(NumericPicture, NeverWritesOutsideItsWidth) {
    for (const char* value : {"0", "1", "-1", "123456789012345", "1e+300", "1e-300", "-0.5", "999999.999"}) {
        for (const char* pic : {"number 3", "number 10.2 [-$#,###.##] float", "number 9.2 [(####.##)]",
                                "exponential [ #.##E+#]"}) {
            const Pic p(pic);
            EXPECT_EQ(p.format(value).size(), static_cast<std::size_t>(p.width())) << pic << " " << value;
        }
    }
}

// The integer positions of the layout decide the exponent: 12345 shows as 1.2345E+04 with one,
// while 99999 shows as 99.999E+003 with two. Rounding 9.99995 to five digits gives 10.0000, which
// is shifted back to 1.0000 with the exponent raised to 1. Zero takes the exponent 0.
TEST(ExponentialPicture, FormatAndDeformat) {
    expect_formats({
        {"exponential [ #.####E+##]", "12345", " 1.2345E+04"},
        {"exponential [ #.####E+##]", "-0.00012345", "-1.2345E-04"},
        {"exponential [ #.####E+##]", "0", " 0.0000E+00"},
        {"exponential [ #.####E+##]", "9.99995", " 1.0000E+01"},  // the carry moves the exponent
        {"exponential [ #.####E+##]", "1.5e+20", " 1.5000E+20"},
        {"exponential [ #.####E+##]", "1e+100", "***********"},  // exponent too long
        {"exponential [ #.####E+##] blank", "0", "           "},
        {"exponential [ ##.###E+###]", "99999", " 99.999E+003"},
        {"exponential [ ##.###E+###]", "0", "  0.000E+000"},
        {"exponential [#.##E+##]", "-5", "********"},  // no room for the minus
    });
    expect_deformats({
        {"exponential [ #.####E+##]", " 1.2345E+04", "1.2345E+04"},
        {"exponential [ #.####E+##]", "-1.2300E-04", "-1.23E-04"},
        {"exponential [ #.####E+##]", " 1.0000E+01", "1.0E+01"},
    });
}

// Dates are stored as day numbers. Day 4 is 1 January 1801 and day 109211 is 31 December 2099;
// numbers outside show the empty template. The blank option empties the field for 0 but not for 3,
// which is no date either and still shows the slashes.
TEST(DatePicture, WorkedExamples) {
    expect_formats({
        {"date style 1", "68674", " 1/05/89"},  // 5 January 1989
        {"date style 1", "69028", "12/25/89"},  // 25 December 1989
        {"date style 1", "0", "  /  /  "},      // not a date: the template
        {"date style 1", "3", "  /  /  "},
        {"date style 1", "109212", "  /  /  "},
        {"date style 1", "4", " 1/01/01"},
        {"date style 1", "109211", "12/31/99"},
        {"date style 1 blank", "0", "        "},
        {"date style 1 blank", "3", "  /  /  "},
        {"date style 1", "68674.0", " 1/05/89"},
    });
    // Separators are read loosely, so 2-9-89 does for 2/09/89, but the day must exist: 30 February
    // gives 0.
    expect_deformats({
        {"date style 1", " 1/05/89", "68674"},
        {"date style 1", "12/25/89", "69028"},
        {"date style 1", "  /  /  ", "0"},
        {"date style 1", "02/30/89", "0"},  // no such day
        {"date style 1", "2-9-89", "68709"},
        {"date style 1", "\t 1/5/89", "68674"},
    });
}

// One date has a single-digit month and day and the other two digits for both, so padding shows
// up. Styles 1 to 4 put the month first, 5 to 8 the day and 9 to 12 the year.
TEST(DatePicture, EveryStyle) {
    // 5 January 1989 and 14 November 2003 (74100).
    struct Row {
        int style;
        const char* jan;
        const char* nov;
    } rows[] = {
        {1, " 1/05/89", "11/14/03"},
        {2, "01/05/1989", "11/14/2003"},
        {3, "JAN  5, 1989", "NOV 14, 2003"},
        {4, "January 5, 1989      ", "Novenber 14, 2003    "},
        {5, " 5/01/89", "14/11/03"},
        {6, " 5/01/1989", "14/11/2003"},
        {7, " 5 JAN 89", "14 NOV 03"},
        {8, " 5 JAN 1989", "14 NOV 2003"},
        {9, "89/01/05", "03/11/14"},
        {10, "1989/01/05", "2003/11/14"},
        {11, "890105", "031114"},
        {12, "19890105", "20031114"},
    };
    const NationalTexts texts;
    for (const Row& row : rows) {
        const Pic p("date style " + std::to_string(row.style));
        EXPECT_EQ(p.format("68674"), row.jan) << row.style;
        EXPECT_EQ(p.format("74100"), row.nov) << row.style;
        // Both read back; a two-digit 03 is 2003 in the window of 2026.
        EXPECT_EQ(p.deformat(row.jan), "68674") << row.style;
        if (row.style != 4) {  // the eleventh month's stored name is "Novenber"
            EXPECT_EQ(p.deformat(row.nov), "74100") << row.style;
        }
    }
}

// Style 4 does not pad the day; blanks at the end make up the width of 21. The separator follows
// the day, and a blank one is not doubled: May 5 1989, but May 5- 1989.
TEST(DatePicture, StyleFourAlignment) {
    expect_formats({
        {"date style 4", "68674", "January 5, 1989      "},
        {"date style 4", "68917", "September 5, 1989    "},
        {"date style 4", "68794", "May 5, 1989          "},
        {"date style 4", "68819", "May 30, 1989         "},
        {"date style 4 \" \"", "68794", "May 5 1989           "},
        {"date style 4 \"-\"", "68794", "May 5- 1989          "},
        {"date style 4", "0", "               ,     "},
    });
    // Names must match the stored ones apart from case, and an unknown name makes the whole entry
    // 0.
    expect_deformats({
        {"date style 4", "September 5, 1989", "68917"},
        {"date style 4", "september 5, 1989", "68917"},  // without regard to case
        {"date style 4", "November 5, 1989", "0"},     // not the stored "Novenber"
        {"date style 4", "Novenber 5, 1989", "68978"},
        {"date style 3", "jan 5 89", "68674"},
        {"date style 3", "XYZ 5, 1989", "0"},
        {"date style 7", " 5-jan-89", "68674"},
        {"date style 11", "890105", "68674"},
        {"date style 12", "18010101", "4"},
    });
}

TEST(DatePicture, NamesComeFromTheNationalTexts) {
    NationalTexts german;
    const char* name = "Januar";
    // Clears the old first name before the shorter one goes in; otherwise the y of January would
    // be left behind Januar.
    std::memset(&german.bytes[NationalTexts::kMonthNames], 0, 13);
    std::memcpy(&german.bytes[NationalTexts::kMonthNames], name, std::strlen(name));
    std::memcpy(&german.bytes[NationalTexts::kMonthAbbreviations], "JAE", 3);
    EXPECT_EQ(Pic("date style 4").format("68674", german), "Januar 5, 1989       ");
    EXPECT_EQ(Pic("date style 3").format("68674", german), "JAE  5, 1989");
    EXPECT_EQ(Pic("date style 4").deformat("januar 5, 1989", german), "68674");
}

// Times are stored as hundredths of a second since midnight plus 1, which leaves 0 for no time. A
// day has 8640000 hundredths, so 8640001 is the first value too large. Seconds are cut, not
// rounded: 361 is 3.6 seconds past midnight and shows 0:00:03. Hour 24 is kept for midnight
// itself.
TEST(TimePicture, FormatEveryStyle) {
    // 9:05:30, 14:30:00, midnight and 12:10.
    const char* nine = "3273001";   // 9*360000 + 5*6000 + 30*100 + 1
    const char* half = "5220001";   // 14:30
    const char* midnight = "1";
    const char* noon = "4380001";   // 12:10
    expect_formats({
        {"time style 1", nine, " 9:05"},
        {"time style 1", half, "14:30"},
        {"time style 1", midnight, "24:00"},
        {"time style 2", nine, "0905"},
        {"time style 2", midnight, "2400"},
        {"time style 3", nine, " 9:05AM"},
        {"time style 3", half, " 2:30PM"},
        {"time style 3", midnight, "12:00AM"},
        {"time style 3", noon, "12:10PM"},
        {"time style 4", nine, " 9:05:30"},
        {"time style 4", midnight, "24:00:00"},
        {"time style 4", "361", " 0:00:03"},
        {"time style 1", "0", "  :  "},
        {"time style 1", "8640001", "  :  "},
        {"time style 1 blank", "0", "     "},
        {"time style 3", "0", "  :    "},
    });
}

// Entering 0:00 gives 0, the same as no time, while 24:00 and 12:00AM give 1 for midnight. In
// style 3 an hour of 12 without a letter counts as 0, so 12:30 gives 30 * 6000 + 1 = 180001. A
// minute of 75 or a second of 60 makes the entry 0.
TEST(TimePicture, Deformat) {
    expect_deformats({
        {"time style 3", "12:00AM", "1"},  // midnight entered as 12 AM
        {"time style 3", "12:00PM", "4320001"},
        {"time style 3", " 2:30PM", "5220001"},
        {"time style 3", " 2:30pm", "900001"},  // only a capital P is afternoon
        {"time style 3", "12:30", "180001"},    // no letter: 12 is midnight
        {"time style 1", " 0:00", "0"},         // no time
        {"time style 1", "24:00", "1"},
        {"time style 1", " 9:05", "3270001"},
        {"time style 1", "25:00", "0"},
        {"time style 1", " 9:75", "0"},
        {"time style 2", "0905", "3270001"},
        {"time style 4", " 9:05:30", "3273001"},
        {"time style 4", " 9:05:60", "0"},
        {"time style 4", "  :  :  ", "0"},
    });
}

// Digits are laid in from the right, and positions left over hold zeros. In ^#/^# the value 1005
// becomes 10 and 05 and shows 10/ 5: the 0 after the 1 is not leading and stays. More digits than
// positions turn the field to asterisks; sign and fraction are dropped.
TEST(PatternPicture, WorkedExamplesAndSuppression) {
    expect_formats({
        {"pattern (###) ###-####", "2125551234", "(212) 555-1234"},
        {"pattern (###) ###-####", "5551234", "(000) 555-1234"},
        {"pattern (###) ###-####", "21255512345", "**************"},
        {"pattern (###) ###-####", "0", "(000) 000-0000"},
        {"pattern (###) ###-####", "2125551234.7", "(212) 555-1234"},  // the integer part
        {"pattern (###) ###-####", "-2125551234", "(212) 555-1234"},
        {"pattern (###) ###-####", "2.125551234e+09", "(212) 555-1234"},
        {"pattern (###) ###-####", "1.5e-07", "(000) 000-0000"},
        {"pattern ##/##", "1205", "12/05"},
        {"pattern ##/##", "105", "01/05"},
        {"P##/##/##P", "10589", "01/05/89"},
        // Each run of digit positions suppresses its own leading zeros.
        {"pattern ^#/^#", "105", " 1/ 5"},
        {"pattern ^#/^#", "1005", "10/ 5"},
        {"pattern ^^^#", "7", "   7"},
        {"pattern ^^^#", "0", "   0"},
        {"pattern ^^^^", "0", "    "},
        {"pattern (^^#) ###-####", "5551234", "(  0) 555-1234"},
    });
    expect_formats({
        {"P##/##P", "0", "00/00"},
    });
    EXPECT_EQ(Pic("P##/##P").format("0").size(), 5u);
    Pic blank("P##/##P");
    // The flag is set by hand in the descriptor: byte 0 is the kind, so byte 2 is byte 1 of the
    // record, which holds type and options.
    blank.descriptor[2] |= picture::kBlankWhenZero;
    EXPECT_EQ(blank.format("0"), "     ");
    EXPECT_EQ(blank.format("0.9"), "     ");  // no digit 1 to 9 in the integer part
    EXPECT_EQ(blank.format("1"), "00/01");
}

// The result keeps leading zeros from plain positions, as in 0005551234. A blank in a leading ^
// position adds nothing, so 1/05 with a blank in front gives 105, and an empty entry gives 0, not
// empty text.
TEST(PatternPicture, Deformat) {
    expect_deformats({
        {"pattern (###) ###-####", "(212) 555-1234", "2125551234"},
        {"pattern (###) ###-####", "(000) 555-1234", "0005551234"},
        {"pattern (###) ###-####", "(   ) 555-1234", "0005551234"},  // a non-digit counts as 0
        {"pattern ^#/^#", " 1/05", "105"},
        {"pattern ^^^#", "   0", "0"},
        {"pattern ^^^^", "    ", "0"},
        {"pattern ##/##", "", "0"},
    });
}

// Formatting drops blanks in front, cuts at the width and fills up with blanks behind. Reading
// extracts a number even from free text, but only within the picture's width, so 12345 under text
// 3 gives 123.
TEST(StringPicture, FormatCutsOrFillsAndDeformatCleansUp) {
    expect_formats({
        {"text 5", "abc", "abc  "},
        {"text 5", "  abcdefg", "abcde"},
        {"text 1", "12", "1"},
    });
    expect_deformats({
        {"text 10", "-12.50 kg", "-12.5"},
        {"text 10", "1,234", "1234"},
        {"text 3", "12345", "123"},
    });
    const NationalTexts t;
    // With a null picture the same clean-up runs without a width. A minus counts only before the
    // digits and a point only once, so a-1.2.3- gives -1.23.
    EXPECT_EQ(deformat_picture(nullptr, "a-1.2.3-", t, 2026), "-1.23");
    EXPECT_EQ(deformat_picture(nullptr, "007", t, 2026), "7");
    EXPECT_EQ(deformat_picture(nullptr, "x", t, 2026), "0");
    EXPECT_EQ(deformat_picture(nullptr, ".5", t, 2026), "0.5");
    EXPECT_EQ(deformat_picture(nullptr, "-0", t, 2026), "0");
    // The result is limited to 300 digits here; longer input is cut, not refused.
    EXPECT_EQ(deformat_picture(nullptr, std::string(400, '1'), t, 2026), std::string(300, '1'));
}

}  // namespace
}  // namespace velmora::frame
