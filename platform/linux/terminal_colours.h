#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "platform/display.h"

namespace velmora::platform {

struct ColourSettings {
    ColourDepth depth = ColourDepth::Sixteen;
    // Attribute bit 7 as a bright background instead of blink.
    bool bright_backgrounds = false;
};

// What the environment says about the terminal's colours: NO_COLOR or a
// terminal without colours gives monochrome; COLORTERM truecolor/24bit gives
// truecolor; a TERM naming 256 colours gives 256; otherwise 16.
// VELMORA_COLOURS (mono, 16, 256, truecolor) overrides all of them.
ColourDepth colour_depth_from(std::string_view term, std::string_view colorterm, bool no_color,
                              std::string_view override_setting);

// The CGA colour (0-15) in ANSI order: bits 0 and 2 swapped.
int ansi_colour(int cga);

// Appends the SGR sequence that shows the attribute. Without from_reset it
// starts with a full reset; with it, the terminal is known to be in an SGR state
// that the colours alone can replace (no blink on, not monochrome).
void append_sgr(std::string& out, std::uint8_t attribute, const ColourSettings& settings, bool colours_only = false);

// Whether the SGR state of this attribute can be replaced by colours alone.
bool sgr_replaceable(std::uint8_t previous, const ColourSettings& settings);

}  // namespace velmora::platform
