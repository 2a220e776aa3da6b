/*
 * Orders two operands, or one against zero, and leaves -1, 0 or 1 in rt.comparison. The operand
 * classes choose the way: two texts by characters, two integers as longs, and every other pair as
 * reals. Operands are read through the conversion readers, which take stack values off their
 * stack, so an operand is read just once and a before b.
 */
#include "engine/frame/comparison.h"

#include <cstring>
#include <string>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/runtime.h"

namespace velmora::frame {

namespace {

template <typename T>
std::int8_t sign_of(T a, T b) {
    // Comparing instead of subtracting avoids overflow. A NaN is neither below nor above, so it
    // gives 0.
    return static_cast<std::int8_t>(a < b ? -1 : (b < a ? 1 : 0));
}

std::int8_t text_sign(std::string_view t) {
    for (char c : t)
        if (c != ' ') return 1;
    return 0;
}

}  // namespace

int compare_texts(const NationalTexts& national, std::string_view a, std::string_view b) {
    const std::size_t n = a.size() < b.size() ? a.size() : b.size();
    const auto* pa = reinterpret_cast<const unsigned char*>(a.data());
    const auto* pb = reinterpret_cast<const unsigned char*>(b.data());
    if (!national.loaded) {
        // Plain byte order when no national texts are loaded; memcmp is skipped for length 0,
        // where the pointers may be null.
        const int c = n == 0 ? 0 : std::memcmp(pa, pb, n);
        if (c != 0) return c < 0 ? -1 : 1;
    } else {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint8_t x = national.collate(pa[i]), y = national.collate(pb[i]);
            if (x != y) return x < y ? -1 : 1;
        }
    }
    // Equal lengths leave an empty rest, which falls through to 0. "AB" against "AB  C" skips two
    // blanks, finds "C" above a blank and gives -1, as b is the longer.
    const std::string_view rest = a.size() > n ? a.substr(n) : b.substr(n);
    const int longer = a.size() > n ? 1 : -1;
    for (char c : rest) {
        if (c == ' ') continue;
        // Signed: codes 128 to 255 are below a blank.
        const bool above = static_cast<signed char>(c) > ' ';
        return above ? longer : -longer;
    }
    return 0;
}

void compare(Runtime& rt, Operand& a, Operand& b) {
    const int ca = a.cls, cb = b.cls;
    std::int8_t r;
    if (is_text_class(ca) && is_text_class(cb)) {
        // Two scratch strings, since both views are in use at once and may point into them.
        std::string sa, sb;
        const std::string_view ta = text_view(rt, a, sa);
        const std::string_view tb = text_view(rt, b, sb);
        r = static_cast<std::int8_t>(compare_texts(rt.national, ta, tb));
    } else if ((is_long_class(ca) || is_short_class(ca) || is_byte_class(ca)) &&
               (is_long_class(cb) || is_short_class(cb) || is_byte_class(cb))) {
        // Shorts sign-extend, bytes are 0 to 255; both fit a signed long.
        const std::int32_t x = as_long(rt, a);
        const std::int32_t y = as_long(rt, b);
        r = sign_of(x, y);
    } else {
        // A text against an integer comes here too, so "2.5" is above 2.
        const double x = as_real(rt, a);
        const double y = as_real(rt, b);
        r = sign_of(x, y);
    }
    rt.comparison = r;
}

void test_truth(Runtime& rt, Operand& x) {
    const int c = x.cls;
    if (is_text_class(c)) {
        std::string scratch;
        // A text gives 1 or 0, never -1, whatever number it spells.
        rt.comparison = text_sign(text_view(rt, x, scratch));
    } else if (is_decimal_class(c) || is_real_class(c)) {
        rt.comparison = sign_of(as_real(rt, x), 0.0);
    } else {
        rt.comparison = sign_of(as_long(rt, x), 0);
    }
}

}  // namespace velmora::frame
