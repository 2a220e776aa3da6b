/*
 * Chooses how many colours to use and turns PC text attributes into SGR escape sequences for that
 * depth. An attribute holds the foreground in bits 0-3, the background in bits 4-6, and in bit 7
 * either blink or a bright background, as the settings say. sgr_replaceable tells a caller when
 * append_sgr may leave out the reset, based on the attribute shown before.
 */
#include "platform/linux/terminal_colours.h"

#include <array>

namespace velmora::platform {

namespace {

struct Rgb {
    int r, g, b;
};
// The CGA palette, brown as dark yellow.
constexpr std::array<Rgb, 16> kRgb{{{0x00, 0x00, 0x00}, {0x00, 0x00, 0xAA}, {0x00, 0xAA, 0x00}, {0x00, 0xAA, 0xAA},
                                    {0xAA, 0x00, 0x00}, {0xAA, 0x00, 0xAA}, {0xAA, 0x55, 0x00}, {0xAA, 0xAA, 0xAA},
                                    {0x55, 0x55, 0x55}, {0x55, 0x55, 0xFF}, {0x55, 0xFF, 0x55}, {0x55, 0xFF, 0xFF},
                                    {0xFF, 0x55, 0x55}, {0xFF, 0x55, 0xFF}, {0xFF, 0xFF, 0x55}, {0xFF, 0xFF, 0xFF}}};
// The nearest colours of the 256-colour palette; 130 is brown.
constexpr std::array<int, 16> k256{{16, 19, 34, 37, 124, 127, 130, 248, 240, 63, 83, 87, 203, 207, 227, 231}};

bool contains(std::string_view s, std::string_view part) { return s.find(part) != std::string_view::npos; }

void number(std::string& out, int n) { out += std::to_string(n); }

// Starts with a semicolon because it extends a sequence already opened by append_sgr. The colour
// indexes the 16-entry tables unchecked, so it must be 0-15.
void colour(std::string& out, bool background, int cga, ColourDepth depth) {
    out += ';';
    switch (depth) {
        case ColourDepth::TrueColour: {
            const Rgb& c = kRgb[cga];
            out += background ? "48;2;" : "38;2;";
            number(out, c.r);
            out += ';';
            number(out, c.g);
            out += ';';
            number(out, c.b);
            return;
        }
        case ColourDepth::TwoFiftySix:
            out += background ? "48;5;" : "38;5;";
            number(out, k256[cga]);
            return;
        default: {
            // The low three bits pick the hue and bit 3 the bright range: foreground 12 becomes
            // ANSI 9, written as 91, while background 4 becomes 1, written as 41.
            const int a = ansi_colour(cga);
            number(out, (a < 8 ? (background ? 40 : 30) : (background ? 100 : 90)) + (a & 7));
            return;
        }
    }
}

void monochrome(std::string& out, std::uint8_t a) {
    if (a & 0x08) out += ";1";
    if (a & 0x80) out += ";5";
    const int fg = a & 0x07;
    const int bg = (a >> 4) & 0x07;
    // The mask ignores intensity and blink, so 0x09 and 0x81 are underlined as well as 0x01. Equal
    // colours are tested before reverse video so that 0x77 stays hidden; 0x70 comes out reversed
    // and 0x07 plain.
    if ((a & 0x77) == 0x01) out += ";4";
    else if (fg == bg) out += ";8";
    else if (bg != 0) out += ";7";
}

}  // namespace

ColourDepth colour_depth_from(std::string_view term, std::string_view colorterm, bool no_color,
                              std::string_view setting) {
    // An explicit setting wins even over NO_COLOR; an unrecognised one falls through to detection.
    if (setting == "mono" || setting == "monochrome") return ColourDepth::Monochrome;
    if (setting == "16") return ColourDepth::Sixteen;
    if (setting == "256") return ColourDepth::TwoFiftySix;
    if (setting == "truecolor" || setting == "24bit") return ColourDepth::TrueColour;
    if (no_color) return ColourDepth::Monochrome;
    if (term.empty() || term == "dumb" || term.starts_with("vt") || term.ends_with("-mono") || term.ends_with("-m"))
        return ColourDepth::Monochrome;
    // Tested before TERM, since a terminal named "xterm-256color" may still announce truecolor
    // here.
    if (colorterm == "truecolor" || colorterm == "24bit") return ColourDepth::TrueColour;
    if (contains(term, "256color") || contains(term, "direct")) return ColourDepth::TwoFiftySix;
    return ColourDepth::Sixteen;
}

int ansi_colour(int cga) { return ((cga & 1) << 2) | (cga & 2) | ((cga & 4) >> 2) | (cga & 8); }

void append_sgr(std::string& out, std::uint8_t a, const ColourSettings& s, bool colours_only) {
    const std::size_t start = out.size();
    out += "\x1b[0";
    if (s.depth == ColourDepth::Monochrome) {
        monochrome(out, a);
    } else {
        const bool blink = (a & 0x80) && !s.bright_backgrounds;
        if (blink) out += ";5";
        colour(out, false, a & 0x0F, s.depth);
        // With bright backgrounds, 0x9E gives background 1 + 8 = 9 and no blink; without them it
        // gives background 1 and blink.
        colour(out, true, ((a >> 4) & 0x07) | ((a & 0x80) && s.bright_backgrounds ? 8 : 0), s.depth);
        // Offsets count from start because out may already hold earlier text: ESC and "[" take two
        // places, and the "0;" after them goes.
        if (colours_only && !blink) out.erase(start + 2, 2);  // "0;" is not needed
    }
    out += 'm';
}

bool sgr_replaceable(std::uint8_t previous, const ColourSettings& s) {
    // Colour codes cannot switch off blink, bold, underline or reverse, so after those states only
    // a full reset will do.
    return s.depth != ColourDepth::Monochrome && !((previous & 0x80) && !s.bright_backgrounds);
}

}  // namespace velmora::platform
