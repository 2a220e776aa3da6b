// Numeric and exponential pictures: formatting, and the deformatting that
// they share with string pictures and the missing picture.
#include <algorithm>

#include "engine/frame/picture_parts.h"

namespace velmora::frame::pictures {

namespace {

namespace pc = picture::code;
namespace pn = picture::numeric;

constexpr long kExponentLimit = 1000;  // beyond any picture's digits

bool is_digit(char c) { return c >= '0' && c <= '9'; }
bool all_zero(const std::string& d) { return std::all_of(d.begin(), d.end(), [](char c) { return c == '0'; }); }

std::string stars(const PictureRecord& r) { return std::string(static_cast<std::size_t>(r.width()), '*'); }
std::string blanks(const PictureRecord& r) { return std::string(static_cast<std::size_t>(r.width()), ' '); }

// Places digits from the right into the digit positions of [0, end); returns
// the leftmost position used (end when none), or -1 when digits are left over.
int place_right(const PictureRecord& r, std::string& out, const std::string& digits, int end) {
    std::size_t left = digits.size();
    int leftmost = end;
    for (int pos = end - 1; pos >= 0 && left > 0; --pos)
        if (r.code(pos) == pc::kDigit) {
            out[static_cast<std::size_t>(pos)] = digits[--left];
            leftmost = pos;
        }
    return left > 0 ? -1 : leftmost;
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
    if (i < v.size() && (v[i] == 'e' || v[i] == 'E')) {
        ++i;
        bool exponent_negative = false;
        if (i < v.size() && (v[i] == '+' || v[i] == '-')) exponent_negative = v[i++] == '-';
        bool any = false;
        for (; i < v.size() && is_digit(v[i]); ++i) {
            any = true;
            exponent = std::min(exponent * 10 + (v[i] - '0'), kExponentLimit);
        }
        if (!any) return d;
        if (exponent_negative) exponent = -exponent;
    }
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

std::string format_numeric(const PictureRecord& r, std::string_view value) {
    const int w = r.width();
    const int places = r.byte(pn::kPlaces);
    const std::uint8_t flags = r.byte(pn::kFlags);
    const bool has_lead = flags & pn::kHasLeadingSign;
    const bool has_trail = flags & pn::kHasTrailingSign;
    const bool has_currency = flags & pn::kHasCurrency;
    const int currency_length = has_currency ? (flags & pn::kCurrencyLengthMask) : 0;
    const bool floating = flags & pn::kFloat;
    const bool pinned = r.byte(pn::kPinned) & 1;

    Digits n = read_number(value);
    if (!n.zero) {
        if (round_digits(n.digits, static_cast<std::size_t>(n.integers + places))) ++n.integers;
        if (all_zero(n.digits)) n = Digits{};
    }
    if (n.zero) {
        if (r.blank_when_zero()) return blanks(r);
        n.digits.assign(static_cast<std::size_t>(std::max(places, 1)), '0');
        n.integers = 0;
    }
    if (n.integers > r.byte(pn::kIntegerDigits)) return stars(r);

    std::string out = template_text(r);
    int left = place_right(r, out, n.digits, w);
    if (left < 0) return stars(r);
    const bool negative = n.negative;

    // A fraction alone gets a "0" before its point.
    if (left >= 1 && left < w && r.code(left - 1) == pc::kPoint) {
        const int at = left - 2;
        int floating_room = 0;
        if (floating && !pinned) floating_room = (negative && has_lead ? 1 : 0) + currency_length;
        if (at - floating_room < 0) return stars(r);
        const int c = r.code(at);
        if (c != pc::kDigit && c != pc::kGrouping && c != pc::kBlank) return stars(r);
        out[static_cast<std::size_t>(at)] = '0';
        left = at;
    }
    if (flags & pn::kFillLeading) {
        const char fill = static_cast<char>(r.byte(pn::kFill));
        for (int pos = 0; pos < left; ++pos)
            if (r.code(pos) == pc::kDigit || r.code(pos) == pc::kGrouping) out[static_cast<std::size_t>(pos)] = fill;
    }
    const int lead_at = r.byte(pn::kLeadingSignPosition);
    const char lead = static_cast<char>(r.byte(pn::kLeadingSign));
    if (floating && !pinned) {
        int pos = left - 1;
        if (negative && has_lead) {
            if (pos < 0) return stars(r);
            out[static_cast<std::size_t>(pos--)] = lead;
        }
        for (int k = currency_length - 1; k >= 0; --k) {
            if (pos < 0) return stars(r);
            out[static_cast<std::size_t>(pos--)] = static_cast<char>(r.byte(pn::kCurrency + static_cast<std::size_t>(k)));
        }
        for (int q = 0; q <= pos; ++q) out[static_cast<std::size_t>(q)] = ' ';
    } else if (floating) {
        // Currency first, so that a sign sharing its place is never lost.
        for (int q = 0; q < left; ++q) out[static_cast<std::size_t>(q)] = ' ';
        for (int k = 0; k < currency_length && k < w; ++k)
            out[static_cast<std::size_t>(k)] = static_cast<char>(r.byte(pn::kCurrency + static_cast<std::size_t>(k)));
        if (has_lead && lead_at < w) out[static_cast<std::size_t>(lead_at)] = negative ? lead : ' ';
    } else if (has_lead && lead_at < w) {
        out[static_cast<std::size_t>(lead_at)] = negative ? lead : ' ';
    }
    const int trail_at = r.byte(pn::kTrailingSignPosition);
    if (has_trail && trail_at < w)
        out[static_cast<std::size_t>(trail_at)] = negative ? static_cast<char>(r.byte(pn::kTrailingSign)) : ' ';
    return out;
}

std::string format_exponential(const PictureRecord& r, std::string_view value) {
    const int w = r.width();
    const int integers = r.byte(pn::kIntegerDigits);
    const int places = r.byte(pn::kPlaces);
    const int marker = std::min<int>(r.byte(pn::kExponentMarkerPosition), w);

    Digits n = read_number(value);
    long exponent = 0;
    if (!n.zero) {
        // Normalise: the first digit significant, `integers` digits before the point.
        long at = n.integers;
        std::size_t k = 0;
        while (k < n.digits.size() && n.digits[k] == '0') ++k, --at;
        n.digits.erase(0, k);
        exponent = at - integers;
        if (round_digits(n.digits, static_cast<std::size_t>(integers + places))) {
            n.digits.pop_back();
            ++exponent;
        }
    }
    if (n.zero) {
        if (r.blank_when_zero()) return blanks(r);
        n.digits.assign(static_cast<std::size_t>(integers + places), '0');
        n.negative = false;
    }

    std::string out = template_text(r);
    if (place_right(r, out, n.digits, marker) < 0) return stars(r);
    // Zeros and grouping left of the first significant digit.
    for (int pos = 0; pos < marker; ++pos) {
        const int c = r.code(pos);
        if (c == pc::kPoint) break;
        if (c == pc::kGrouping) out[static_cast<std::size_t>(pos)] = ' ';
        if (c == pc::kDigit) {
            if (out[static_cast<std::size_t>(pos)] != '0' && out[static_cast<std::size_t>(pos)] != ' ') break;
            if (r.zero_as_blank(pos)) out[static_cast<std::size_t>(pos)] = ' ';
        }
    }
    int left = 0;
    while (left < marker && out[static_cast<std::size_t>(left)] == ' ') ++left;
    for (int pos = 0; pos < left; ++pos)
        if (r.code(pos) == pc::kSign) out[static_cast<std::size_t>(pos)] = ' ';
    if (left >= 1) out[static_cast<std::size_t>(left - 1)] = n.negative ? '-' : ' ';
    else if (n.negative) return stars(r);

    // The exponent: digits from the right end, zeros up to its sign position.
    int sign_at = -1;
    for (int pos = marker + 1; pos < w; ++pos)
        if (r.code(pos) == pc::kExponentDigit) {
            sign_at = pos;
            break;
        }
    if (sign_at < 0 && exponent < 0) return stars(r);
    const std::string e = std::to_string(exponent < 0 ? -exponent : exponent);
    const int first = (sign_at < 0 ? marker : sign_at) + 1;
    if (w - first < static_cast<int>(e.size())) return stars(r);
    for (int pos = first; pos < w; ++pos) out[static_cast<std::size_t>(pos)] = '0';
    for (std::size_t k = 0; k < e.size(); ++k) out[static_cast<std::size_t>(w) - e.size() + k] = e[k];
    if (sign_at >= 0) out[static_cast<std::size_t>(sign_at)] = exponent < 0 ? '-' : '+';
    return out;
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
