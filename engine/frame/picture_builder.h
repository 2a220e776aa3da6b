#pragma once
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/picture_record.h"

namespace velmora::frame {

// The kind-19 descriptor (kind byte, then the picture record) for a picture
// written in the picture notation. Throws std::invalid_argument for a
// notation it cannot read.
//
//   P##/##P, p(###)-###-####p   pattern as a data file header holds it: the
//                               positions between the delimiters, # a digit,
//                               anything else a literal; "p" sets the
//                               lowercase flag
//   pattern <t>                 pattern t: # a digit, ^ a digit whose leading
//                               zero shows as a blank, \c the literal c
//   text <n>, @S<n>             string picture of width n
//   number <w>[.<d>] [<t>] [options]
//                               numeric picture of width w with d places; t
//                               is the text it produces: # digit, , grouping,
//                               . point, $ or {text} currency, - or ( before
//                               the digits a leading sign, - or ) after them
//                               a trailing sign, other characters literals.
//                               Without t: w - d - 1 integer digits, point,
//                               d places. Right-aligned, every integer digit
//                               but the last shows a leading zero as a
//                               blank. Options: blank (blank when zero),
//                               float (sign and currency float next to the
//                               number), pinned (float, but at their fixed
//                               places), fill=<c> (leading positions take c),
//                               nofill (positions left of the number keep
//                               the template)
//   exponential [<t>] [blank]   t: an optional leading sign position (blank
//                               or -), mantissa digits with point and
//                               grouping, the marker E or e, the exponent
//                               sign + and its digits, e.g. " #.####E+##"
//   date style <n> ["<c>"] [blank]
//                               date picture of style 1 to 12 with separator
//                               c (default "/", "," for styles 3 and 4, a
//                               blank for 7 and 8)
//   time style <n> [blank]      time picture of style 1 to 4
std::vector<std::uint8_t> picture_descriptor(std::string_view notation);

// The text a data file header holds for a pattern record: its positions
// between "P" or "p" delimiters by the lowercase flag. Empty for other types.
std::string pattern_header_text(const std::uint8_t* record);

}  // namespace velmora::frame
