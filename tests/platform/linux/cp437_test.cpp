/*
 * Checks the code page 437 conversions both ways: from a byte to the glyph on the screen or to the
 * character it stands for, and from a typed character back to its byte. The way back gives no
 * value for a character that has no byte or cannot be typed.
 */
#include "platform/linux/cp437.h"

#include <gtest/gtest.h>

#include <set>

namespace velmora::platform {
namespace {

TEST(Cp437, GlyphsOfTheScreen) {
    struct Case {
        std::uint8_t byte;
        const char* utf8;
    };
    const Case cases[] = {
        {0x00, " "},        {0x01, "\u263A"}, {0x1A, "\u2192"}, {0x20, " "},      {'A', "A"},
        {0x7F, "\u2302"},   {0x80, "\u00C7"}, {0x9B, "\u00A2"}, {0xB0, "\u2591"}, {0xB1, "\u2592"},
        {0xB2, "\u2593"},   {0xB3, "\u2502"}, {0xBA, "\u2551"}, {0xBB, "\u2557"}, {0xC4, "\u2500"},
        {0xC9, "\u2554"},   {0xCD, "\u2550"}, {0xDA, "\u250C"}, {0xDB, "\u2588"}, {0xDC, "\u2584"},
        {0xDF, "\u2580"},   {0xE1, "\u00DF"}, {0xE6, "\u00B5"}, {0xF9, "\u2219"}, {0xFA, "\u00B7"},
        {0xFE, "\u25A0"},   {0xFF, " "},
    };
    // The cast to int makes the message show a number; a uint8_t would print as a character.
    for (const auto& c : cases) EXPECT_EQ(cp437_to_utf8(c.byte), c.utf8) << std::hex << int(c.byte);
}

// The characters themselves are the glyphs but for 0xFF, a no-break space.
TEST(Cp437, CharactersAreTheGlyphsButTheNoBreakSpace) {
    for (int b = 0; b < 0xFF; ++b)
        EXPECT_EQ(cp437_character_utf8(static_cast<std::uint8_t>(b)), cp437_to_utf8(static_cast<std::uint8_t>(b))) << b;
    EXPECT_EQ(cp437_character_utf8(0xFF), "\u00A0");
}

TEST(Cp437, EveryByteIsOneDistinctGlyphAndTypedCharactersComeBack) {
    std::set<char32_t> seen;
    for (int b = 0; b < 256; ++b) {
        const char32_t c = cp437_to_unicode(static_cast<std::uint8_t>(b));
        // 0x20 alone may repeat a glyph, since byte 0x00 came earlier and is drawn as a blank too.
        EXPECT_TRUE(seen.insert(c).second || b == 0x20) << b;
        // Control bytes and 0x7F have pictures that are not typed, so the way back is asked of the
        // rest: 0x80 gives U+00C7, which must give 0x80 again.
        if (b >= 0x20 && b != 0x7F) {
            EXPECT_EQ(unicode_to_cp437(c), b) << b;
        }
    }
    EXPECT_FALSE(unicode_to_cp437(U'\u20AC').has_value());  // the euro sign
    EXPECT_FALSE(unicode_to_cp437(U'\u263A').has_value());  // pictures of control characters are not typed
    EXPECT_FALSE(unicode_to_cp437(0x1B).has_value());
}

}  // namespace
}  // namespace velmora::platform
