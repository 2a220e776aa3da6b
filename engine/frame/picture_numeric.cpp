// Numeric pictures: reading and rounding a value, formatting, and the
// deformatting that exponential and string pictures and the missing picture
// share.
#include <algorithm>

#include "engine/frame/picture_parts.h"

namespace velmora::frame::pictures {

namespace {

namespace pc = picture::code;
namespace pn = picture::numeric;

constexpr long kExponentLimit = 1000;  // beyond any picture's digits

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_zero(const std::string& d) { return std::all_of(d.begin(), d.end(), [](char c) { return c == '0'; }); }

// An optional exponent at v[i]: e or E, an optional sign and digits. False
// for a marker without digits.
bool read_exponent(std::string_view v, std::size_t& i, long& exponent) {
    if (i >= v.size() || (v[i] != 'e' && v[i] != 'E')) return true;
    ++i;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    bool any = false;
    for (; i < v.size() && is_digit(v[i]); ++i) {
        any = true;
        exponent = std::min(exponent * 10 + (v[i] - '0'), kExponentLimit);
    }
    if (negative) exponent = -exponent;
    return any;
}

}  // namespace

Digits read_number(std::string_view v) {
    Digits d;
    std::size_t i = 0;
    bool negative = false;
    if (i < v.size() && (v[i] == '+' || v[i] == '-')) negative = v[i++] == '-';
    std::string mantissa;
    long integers = 0;
    bool point = false;
    for (; i < v.size(); ++i) {
        if (is_digit(v[i])) {
            mantissa += v[i];
            if (!point) ++integers;
        } else if (v[i] == '.' && !point) {
            point = true;
        } else {
            break;
        }
    }
    long exponent = 0;
    if (!read_exponent(v, i, exponent)) return d;
    if (i != v.size() || mantissa.empty() || all_zero(mantissa)) return d;

    long at = integers + exponent;  // the point's place in the mantissa
    std::size_t k = 0;
    while (k < mantissa.size() && mantissa[k] == '0' && at > 0) ++k, --at;
    std::string digits = mantissa.substr(k);
    if (at < 0) {
        digits.insert(0, static_cast<std::size_t>(-at), '0');
        at = 0;
    }
    if (static_cast<std::size_t>(at) > digits.size()) digits.append(static_cast<std::size_t>(at) - digits.size(), '0');
    d.zero = false;
    d.negative = negative;
    d.digits = std::move(digits);
    d.integers = static_cast<int>(at);
    return d;
}

bool round_digits(std::string& digits, std::size_t n) {
    if (digits.size() <= n) {
        digits.append(n - digits.size(), '0');
        return false;
    }
    const bool up = digits[n] >= '5';
    digits.resize(n);
    if (!up) return false;
    for (std::size_t i = n; i-- > 0;) {
        if (digits[i] != '9') {
            ++digits[i];
            return false;
        }
        digits[i] = '0';
    }
    digits.insert(digits.begin(), '1');
    return true;
}

namespace {

// What formatting reads from a numeric record besides its tokens.
struct NumericLayout {
    explicit NumericLayout(const PictureRecord& r)
        : width(r.width()),
          places(r.byte(pn::kPlaces)),
          integers(r.byte(pn::kIntegerDigits)),
          flags(r.byte(pn::kFlags)),
          currency_length((flags & pn::kHasCurrency) ? (flags & pn::kCurrencyLengthMask) : 0),
          lead(static_cast<char>(r.byte(pn::kLeadingSign))),
          lead_at(r.byte(pn::kLeadingSignPosition)),
          trail(static_cast<char>(r.byte(pn::kTrailingSign))),
          trail_at(r.byte(pn::kTrailingSignPosition)),
          fill(static_cast<char>(r.byte(pn::kFill))),
          pinned(r.byte(pn::kPinned) & 1) {}

    bool has_lead() const { return flags & pn::kHasLeadingSign; }
    bool has_trail() const { return flags & pn::kHasTrailingSign; }
    bool floating() const { return flags & pn::kFloat; }
    bool floats_next_to_number() const { return floating() && !pinned; }
    bool fills() const { return flags & pn::kFillLeading; }

    int width, places, integers;
    std::uint8_t flags;
    int currency_length;
    char lead;
    int lead_at;
    char trail;
    int trail_at;
    char fill;
    bool pinned;
};

// One number being formatted: the text so far, the leftmost position the
// number takes and its sign.
struct NumericText {
    std::string out;
    int left;
    bool negative;
};

// The value's digits rounded to the picture's places; a value that rounds
// away is zero.
Digits rounded_number(std::string_view value, int places) {
    Digits n = read_number(value);
    if (n.zero) return n;
    if (round_digits(n.digits, static_cast<std::size_t>(n.integers + places))) ++n.integers;
    if (all_zero(n.digits)) return Digits{};
    return n;
}

// A fraction alone gets a "0" before its point, where a digit, grouping or
// blank position has room for it besides the characters that float there.
// False when there is none.
bool zero_before_point(const PictureRecord& r, const NumericLayout& l, NumericText& t) {
    if (t.left < 1 || t.left >= l.width || r.code(t.left - 1) != pc::kPoint) return true;
    const int at = t.left - 2;
    const int floating_room =
        l.floats_next_to_number() ? (t.negative && l.has_lead() ? 1 : 0) + l.currency_length : 0;
    if (at - floating_room < 0) return false;
    const int c = r.code(at);
    if (c != pc::kDigit && c != pc::kGrouping && c != pc::kBlank) return false;
    t.out[static_cast<std::size_t>(at)] = '0';
    t.left = at;
    return true;
}

// The digit and grouping positions left of the number take the fill character.
void fill_leading(const PictureRecord& r, const NumericLayout& l, NumericText& t) {
    for (int pos = 0; pos < t.left; ++pos)
        if (r.code(pos) == pc::kDigit || r.code(pos) == pc::kGrouping) t.out[static_cast<std::size_t>(pos)] = l.fill;
}

char currency_char(const PictureRecord& r, int k) {
    return static_cast<char>(r.byte(pn::kCurrency + static_cast<std::size_t>(k)));
}

// Floating: the sign of a negative value, then the currency text, immediately
// left of the number; blanks further left. False when they do not fit.
bool float_sign_and_currency(const PictureRecord& r, const NumericLayout& l, NumericText& t) {
    int pos = t.left - 1;
    if (t.negative && l.has_lead()) {
        if (pos < 0) return false;
        t.out[static_cast<std::size_t>(pos--)] = l.lead;
    }
    for (int k = l.currency_length - 1; k >= 0; --k) {
        if (pos < 0) return false;
        t.out[static_cast<std::size_t>(pos--)] = currency_char(r, k);
    }
    for (int q = 0; q <= pos; ++q) t.out[static_cast<std::size_t>(q)] = ' ';
    return true;
}

// A present leading sign at its fixed position: the sign, or a blank for a
// positive value.
void fixed_leading_sign(const NumericLayout& l, NumericText& t) {
    if (l.has_lead() && l.lead_at < l.width) t.out[static_cast<std::size_t>(l.lead_at)] = t.negative ? l.lead : ' ';
}

// Floating but pinned: blanks left of the number, the currency text at the
// field's first positions, the sign at its fixed position. Currency first,
// so that a sign sharing its place is never lost.
void pin_sign_and_currency(const PictureRecord& r, const NumericLayout& l, NumericText& t) {
    for (int q = 0; q < t.left; ++q) t.out[static_cast<std::size_t>(q)] = ' ';
    for (int k = 0; k < l.currency_length && k < l.width; ++k) t.out[static_cast<std::size_t>(k)] = currency_char(r, k);
    fixed_leading_sign(l, t);
}

// A present trailing sign at its position: the sign, or a blank for a
// positive value.
void trailing_sign(const NumericLayout& l, NumericText& t) {
    if (l.has_trail() && l.trail_at < l.width) t.out[static_cast<std::size_t>(l.trail_at)] = t.negative ? l.trail : ' ';
}

}  // namespace

std::string format_numeric(const PictureRecord& r, std::string_view value) {
    const NumericLayout l(r);
    Digits n = rounded_number(value, l.places);
    if (n.zero) {
        if (r.blank_when_zero()) return blanks(r);
        n.digits.assign(static_cast<std::size_t>(std::max(l.places, 1)), '0');
        n.integers = 0;
    }
    if (n.integers > l.integers) return stars(r);

    NumericText t{template_text(r), 0, n.negative};
    t.left = place_right(r, t.out, n.digits, l.width);
    if (t.left < 0 || !zero_before_point(r, l, t)) return stars(r);
    if (l.fills()) fill_leading(r, l, t);
    if (l.floats_next_to_number()) {
        if (!float_sign_and_currency(r, l, t)) return stars(r);
    } else if (l.floating()) {
        pin_sign_and_currency(r, l, t);
    } else {
        fixed_leading_sign(l, t);
    }
    trailing_sign(l, t);
    return t.out;
}

namespace {

// Collects the emitted characters of a deformat and finishes them.
class Emitter {
public:
    void digit(char c) {
        if (!significant_ && !point_ && c == '0') return;
        if (c != '0') significant_ = true;
        s_ += c;
        any_digit_ = true;
    }
    void point() {
        if (point_) return;
        if (!any_digit_) {
            s_ += '0';
            any_digit_ = true;
        }
        point_at_ = s_.size();
        s_ += '.';
        point_ = true;
    }
    void exponent_marker() {
        if (point_ && !exponent_) {
            strip_fraction_zeros(s_, point_at_);
            if (s_.size() == point_at_ + 1) s_ += '0';
        }
        exponent_ = true;
        significant_ = true;  // exponent digits are kept as they stand
        s_ += 'E';
    }
    void raw(char c) { s_ += c; }
    void negative() { negative_ = true; }

    std::string finish() {
        if (!any_digit_) return "0";
        if (point_ && !exponent_) {
            strip_fraction_zeros(s_, point_at_);
            if (s_.size() == point_at_ + 1) s_ += '0';
        }
        const std::size_t end = exponent_ ? s_.find('E') : s_.size();
        const bool nonzero = std::any_of(s_.begin(), s_.begin() + static_cast<long>(end),
                                         [](char c) { return c >= '1' && c <= '9'; });
        if (negative_ && nonzero) return "-" + s_;
        return s_;
    }

private:
    std::string s_;
    std::size_t point_at_ = 0;
    bool significant_ = false, point_ = false, exponent_ = false, any_digit_ = false, negative_ = false;
};

}  // namespace

std::string deformat_numeric(const PictureRecord& r, std::string_view text) {
    Emitter e;
    const int n = std::min<int>(r.width(), static_cast<int>(text.size()));
    for (int pos = 0; pos < n; ++pos) {
        const char c = text[static_cast<std::size_t>(pos)];
        switch (r.code(pos)) {
            case pc::kGrouping:
            case pc::kSign:
            case pc::kSign2:
                if (c == '-' || c == '(') e.negative();
                break;
            case pc::kExponentMarker: e.exponent_marker(); break;
            case pc::kExponentDigit: e.raw(c); break;
            case pc::kPoint: e.point(); break;
            case pc::kDigit:
                if (c == '-' || c == '(') e.negative();
                else if (c == ' ') e.digit('0');
                else if (is_digit(c)) e.digit(c);
                break;
            default: break;  // literals, currency and blank positions
        }
    }
    return e.finish();
}

std::string deformat_plain(std::string_view text) {
    Emitter e;
    bool minus = false;
    for (char c : text) {
        if (is_digit(c)) e.digit(c);
        else if (c == '.') e.point();
        else if (c == '-' && !minus) {
            minus = true;
            e.negative();
        }
    }
    return e.finish();
}

}  // namespace velmora::frame::pictures
