/*
 * Checks the table that turns 16-bit key words into engine key codes, together with two lookups
 * over it. lookup_word keeps three outcomes apart: a code, zero for a key to be dropped, and no
 * value for a word without a row. ctrl_row_for starts from a character alone and finds the code of
 * a Ctrl row.
 */
#include "engine/screen/keyboard_table.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace velmora::screen {
namespace {

TEST(KeyTranslationTable, HasAllRowsSortedByKeyWord) {
    const auto& table = translation_table();
    ASSERT_EQ(table.size(), 326u);
    // The strict comparison lets equal neighbours pass, so the doubled space row does not break
    // the order. Sorting also puts equal words side by side, which is why the loop below finds
    // duplicates by looking one row back.
    EXPECT_TRUE(std::is_sorted(table.begin(), table.end(),
                               [](const TranslationRow& a, const TranslationRow& b) { return a.word() < b.word(); }));
    // The only repeated word is the space bar, whose shifted and unshifted rows coincide.
    for (std::size_t i = 1; i < table.size(); ++i)
        if (table[i].word() == table[i - 1].word()) {
            EXPECT_EQ(table[i].word(), 0x3920);
        }
    // No row is left empty by the builder.
    EXPECT_EQ(std::count_if(table.begin(), table.end(), [](const TranslationRow& r) { return r.word() == 0; }), 0);
}

TEST(KeyTranslationTable, NamedRows) {
    struct Case {
        std::uint16_t word;
        KeyCode code;
    };
    // The high byte names the key and the low byte the character: 0x1E61, 0x1E41, 0x1E01 and
    // 0x1E00 share 0x1E and give 'a', 'A', Ctrl-A and Alt-A.
    const Case cases[] = {
        {0x011B, key::kEsc},        {0x0E08, key::kBackspace},   {0x0E7F, key::kCtrlBackspace},
        {0x0F09, key::kTab},        {0x0F00, key::kShiftTab},    {0x1C0D, key::kEnter},
        {0x1C0A, key::kCtrlEnter},  {0xE00D, key::kEnter},       {0xE00A, key::kCtrlEnter},
        {0xE02F, '/'},              {0x372A, key::kPadStar},     {0x4A2D, key::kPadMinus},
        {0x4E2B, key::kPadPlus},    {0x4C35, '5'},               {0x1E61, 'a'},
        {0x1E41, 'A'},              {0x1E00, key::alt('A')},     {0x1E01, key::ctrl('A')},
        {0x1011, key::ctrl('Q')},   {0x3200, key::alt('M')},     {0x0300, key::ctrl('2')},
        {0x071E, key::ctrl('6')},   {0x0C1F, key::ctrl('-')},    {0x1A1B, key::ctrl('[')},
        {0x1B1D, key::ctrl(']')},   {0x2B1C, key::ctrl('\\')},   {0x3920, ' '},
        {0x0231, '1'},              {0x0221, '!'},               {0x2B7C, '|'},
        {0x3B00, key::f(1)},        {0x4400, key::f(10)},        {0x5400, key::shift_f(1)},
        {0x5E00, key::ctrl_f(1)},   {0x6800, key::alt_f(1)},     {0x7100, key::alt_f(10)},
        {0x8500, key::f(11)},       {0x8600, key::f(12)},        {0x8700, key::shift_f(11)},
        {0x8C00, key::alt_f(12)},   {0x4700, key::kHome},        {0x47E0, key::kHome},
        {0x4737, '7'},              {0x4800, key::kUp},          {0x4900, key::kPgUp},
        {0x4BE0, key::kLeft},       {0x4D00, key::kRight},       {0x4F00, key::kEnd},
        {0x50E0, key::kDown},       {0x5100, key::kPgDn},        {0x5200, key::kIns},
        {0x5330, key::kNone},       {0x532E, '.'},               {0x53E0, key::kDel},
        {0x7200, key::kCtrlPrtSc},  {0x7300, key::kCtrlLeft},    {0x74E0, key::kCtrlRight},
        {0x7500, key::kCtrlEnd},    {0x7600, key::kCtrlPgDn},    {0x77E0, key::kCtrlHome},
        {0x8400, key::kCtrlPgUp},   {0x84E0, key::kCtrlPgUp},    {0x7800, key::alt('1')},
        {0x8100, key::alt('0')},    {0x8200, key::alt('-')},     {0x8300, key::alt('=')},
        {0x8114, key::ctrl('C')},   {0x8115, key::ctrl('P')},    {0x8116, key::ctrl('S')},
        {0x8117, key::kCtrlPrtSc},  {0x8118, key::f(11)},        {0x811F, key::alt_f(12)},
    };
    for (const auto& c : cases) {
        const auto code = lookup_word(c.word);
        // In this list kNone marks a word that must have no row at all, which differs from a row
        // holding code 0.
        if (c.code == key::kNone && c.word == 0x5330) {
            EXPECT_FALSE(code.has_value()) << std::hex << c.word;  // Del's digit row does not exist
            continue;
        }
        // The assertion has to come before the dereference, since an empty optional has no value
        // to read.
        ASSERT_TRUE(code.has_value()) << std::hex << c.word;
        EXPECT_EQ(*code, c.code) << std::hex << c.word;
    }
}

// These words do have rows, with code 0. The keyboard swallows such a key, whereas a word without
// a row can still be taken as its character.
TEST(KeyTranslationTable, DroppedKeysMapToZero) {
    for (std::uint16_t word : {0x0100, 0x0E00, 0x1A00, 0x1C00, 0x2700, 0x3500, 0x3700, 0x4A00, 0x4C00, 0x4E00,
                               0x8D00, 0x9400, 0x9900, 0x9B00, 0x9D00, 0x9F00, 0xA600, 0x8DE0, 0x91E0, 0x92E0, 0x93E0}) {
        const auto code = lookup_word(word);
        ASSERT_TRUE(code.has_value()) << std::hex << word;
        EXPECT_EQ(*code, 0) << std::hex << word;
    }
    // Both words lie between dropped ones (0x9900, 0x9B00, 0x9D00) and still have no row, so the
    // dropped keys do not form one unbroken range.
    EXPECT_FALSE(lookup_word(0x9A00).has_value());
    EXPECT_FALSE(lookup_word(0x9C00).has_value());
}

// The argument is the control character: 'Q' is 0x51 and its low five bits give 0x11. A printable
// character such as 'a' yields no value.
TEST(KeyTranslationTable, CtrlRowForCharacter) {
    EXPECT_EQ(ctrl_row_for(0x11), key::ctrl('Q'));
    EXPECT_EQ(ctrl_row_for(0x1C), key::ctrl('\\'));
    EXPECT_EQ(ctrl_row_for(0x00), key::ctrl('2'));
    EXPECT_FALSE(ctrl_row_for('a').has_value());
}

}  // namespace
}  // namespace velmora::screen
