// Exponential pictures: a normalised mantissa and its exponent.
#include <algorithm>

#include "engine/frame/picture_parts.h"

namespace velmora::frame::pictures {

namespace {

namespace pc = picture::code;
namespace pn = picture::numeric;

// A number for an exponential picture: the mantissa's digits with the first
// significant, `integers` of them before the point, rounded to the places;
// the exponent compensates each shift and a rounding carry.
struct Mantissa {
    Digits n;
    long exponent = 0;
};

Mantissa normalised_number(std::string_view value, int integers, int places) {
    Mantissa m{read_number(value)};
    if (m.n.zero) return m;
    long at = m.n.integers;
    std::size_t k = 0;
    while (k < m.n.digits.size() && m.n.digits[k] == '0') ++k, --at;
    m.n.digits.erase(0, k);
    m.exponent = at - integers;
    if (round_digits(m.n.digits, static_cast<std::size_t>(integers + places))) {
        m.n.digits.pop_back();
        ++m.exponent;
    }
    return m;
}

// Zeros and grouping left of the first significant mantissa digit: grouping
// always becomes a blank, a zero where its token asks for it.
void suppress_leading_zeros(const PictureRecord& r, std::string& out, int marker) {
    for (int pos = 0; pos < marker; ++pos) {
        const int c = r.code(pos);
        if (c == pc::kPoint) break;
        if (c == pc::kGrouping) out[static_cast<std::size_t>(pos)] = ' ';
        if (c == pc::kDigit) {
            if (out[static_cast<std::size_t>(pos)] != '0' && out[static_cast<std::size_t>(pos)] != ' ') break;
            if (r.zero_as_blank(pos)) out[static_cast<std::size_t>(pos)] = ' ';
        }
    }
}

// The position left of the mantissa shows "-" for a negative value, else a
// blank; sign positions further left are blanks. False when a minus has no
// place.
bool mantissa_sign(const PictureRecord& r, std::string& out, int marker, bool negative) {
    int left = 0;
    while (left < marker && out[static_cast<std::size_t>(left)] == ' ') ++left;
    for (int pos = 0; pos < left; ++pos)
        if (r.code(pos) == pc::kSign) out[static_cast<std::size_t>(pos)] = ' ';
    if (left >= 1) out[static_cast<std::size_t>(left - 1)] = negative ? '-' : ' ';
    return left >= 1 || !negative;
}

// The exponent without its sign from the right end of the field, "0" up to
// the exponent sign position, which shows "-" or "+". False when it does
// not fit.
bool place_exponent(const PictureRecord& r, std::string& out, int marker, long exponent) {
    const int w = r.width();
    int sign_at = -1;
    for (int pos = marker + 1; pos < w; ++pos)
        if (r.code(pos) == pc::kExponentDigit) {
            sign_at = pos;
            break;
        }
    if (sign_at < 0 && exponent < 0) return false;
    const std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    const int first = (sign_at < 0 ? marker : sign_at) + 1;
    if (w - first < static_cast<int>(e.size())) return false;
    for (int pos = first; pos < w; ++pos) out[static_cast<std::size_t>(pos)] = '0';
    for (std::size_t k = 0; k < e.size(); ++k) out[static_cast<std::size_t>(w) - e.size() + k] = e[k];
    if (sign_at >= 0) out[static_cast<std::size_t>(sign_at)] = exponent < 0 ? '-' : '+';
    return true;
}

}  // namespace

std::string format_exponential(const PictureRecord& r, std::string_view value) {
    const int integers = r.byte(pn::kIntegerDigits);
    const int places = r.byte(pn::kPlaces);
    const int marker = std::min<int>(r.byte(pn::kExponentMarkerPosition), r.width());

    Mantissa m = normalised_number(value, integers, places);
    if (m.n.zero) {
        if (r.blank_when_zero()) return blanks(r);
        m.n.digits.assign(static_cast<std::size_t>(integers + places), '0');
        m.n.negative = false;
    }
    std::string out = template_text(r);
    if (place_right(r, out, m.n.digits, marker) < 0) return stars(r);
    suppress_leading_zeros(r, out, marker);
    if (!mantissa_sign(r, out, marker, m.n.negative) || !place_exponent(r, out, marker, m.exponent)) return stars(r);
    return out;
}

}  // namespace velmora::frame::pictures
