#include "engine/frame/picture_builder.h"

#include <charconv>
#include <stdexcept>
#include <string>

#include "engine/frame/declaration_kinds.h"

namespace velmora::frame {

namespace {

namespace pc = picture::code;
namespace pn = picture::numeric;

[[noreturn]] void refuse(std::string_view notation, const char* why) {
    throw std::invalid_argument("picture notation " + std::string(why) + ": " + std::string(notation));
}

struct Token {
    char c;
    std::uint8_t code;
};

// A record under construction: type-specific bytes and the tokens.
class Record {
public:
    explicit Record(std::uint8_t type) { bytes_[picture::kTypeByte] = picture::kAlways | type; }

    void set(std::size_t at, int value) { bytes_[at] = static_cast<std::uint8_t>(value); }
    void flag(std::uint8_t bits) { bytes_[picture::kTypeByte] |= bits; }
    void add(char c, std::uint8_t code) { tokens_.push_back({c, code}); }
    std::vector<Token>& tokens() { return tokens_; }
    const std::vector<Token>& tokens() const { return tokens_; }

    std::vector<std::uint8_t> descriptor(std::string_view notation) const {
        if (tokens_.empty() || tokens_.size() > 255) refuse(notation, "has no width from 1 to 255");
        std::vector<std::uint8_t> d(1 + picture::kTokens + 2 * tokens_.size(), 0);
        d[0] = kind::kPicture;
        for (int i = 0; i < picture::kTokens; ++i) d[1 + i] = bytes_[i];
        d[1 + picture::kWidth] = static_cast<std::uint8_t>(tokens_.size());
        for (std::size_t i = 0; i < tokens_.size(); ++i) {
            d[1 + picture::kTokens + 2 * i] = static_cast<std::uint8_t>(tokens_[i].c);
            d[1 + picture::kTokens + 2 * i + 1] = tokens_[i].code;
        }
        return d;
    }

private:
    std::uint8_t bytes_[picture::kTokens] = {};
    std::vector<Token> tokens_;
};

bool is_digit_code(const Token& t) { return (t.code & picture::kCodeMask) == pc::kDigit; }

// The digit positions among the tokens: first and last (-1 when none) and
// how many.
struct DigitRange {
    int first = -1;
    int last = -1;
    int count = 0;
};

DigitRange digit_range(const Record& r) {
    DigitRange d;
    const auto& t = r.tokens();
    for (std::size_t i = 0; i < t.size(); ++i)
        if (is_digit_code(t[i])) {
            if (d.first < 0) d.first = static_cast<int>(i);
            d.last = static_cast<int>(i);
            ++d.count;
        }
    return d;
}

// Bytes 2, 3 (unless skipped), 4 and 5 from the tokens; the last position
// gets the last-position bit.
void describe_positions(Record& r, bool first_digit_byte) {
    const DigitRange d = digit_range(r);
    auto& t = r.tokens();
    r.set(picture::kLastIntegerPosition, d.last < 0 ? 0 : d.last);
    if (first_digit_byte) r.set(picture::kFirstDigitPosition, d.first < 0 ? 0 : d.first);
    r.set(picture::kLastPosition, static_cast<int>(t.size()) - 1);
    r.set(picture::kDigitPositions, d.count);
    if (!t.empty()) t.back().code |= picture::kLast;
}

// Numeric and exponential pictures: of the digit positions before `end`
// that come before the point, the last (the `integers`-th) is marked and,
// with `suppress`, the others show a leading zero as a blank. Returns the
// marked position, -1 when there is none.
int mark_integer_digits(Record& r, int end, int point, int integers, bool suppress) {
    int last = -1, seen = 0;
    for (int i = 0; i < end; ++i) {
        Token& t = r.tokens()[static_cast<std::size_t>(i)];
        if (!is_digit_code(t) || (point >= 0 && i > point)) continue;
        if (++seen == integers) {
            t.code |= picture::kLast;
            last = i;
        } else if (suppress) {
            t.code |= picture::kZeroAsBlank;
        }
    }
    return last;
}

// The layout bytes of numeric and exponential pictures (which have a digit
// position); the first digit position and the digit count come from the tokens.
void set_digit_bytes(Record& r, int last_integer, int integers, int places, int point_position) {
    const DigitRange d = digit_range(r);
    r.set(picture::kLastIntegerPosition, last_integer);
    r.set(picture::kFirstDigitPosition, d.first);
    r.set(picture::kLastPosition, static_cast<int>(r.tokens().size()) - 1);
    r.set(picture::kDigitPositions, d.count);
    r.set(pn::kIntegerDigits, integers);
    r.set(pn::kPlaces, places);
    r.set(pn::kPointPosition, point_position);
    r.set(pn::kPointChar, '.');
}

void suppress_first_digit(Record& r) {
    for (auto& t : r.tokens())
        if (is_digit_code(t)) {
            t.code |= picture::kZeroAsBlank;
            return;
        }
}

// Words of the notation after its keyword, split at blanks; a word in
// double quotes or brackets keeps its blanks.
std::vector<std::string> words(std::string_view s, std::string_view notation) {
    std::vector<std::string> out;
    std::size_t i = 0;
    while (i < s.size()) {
        if (s[i] == ' ') {
            ++i;
            continue;
        }
        std::size_t j = i;
        if (s[i] == '"' || s[i] == '[') {
            const char close = s[i] == '"' ? '"' : ']';
            j = s.find(close, i + 1);
            if (j == std::string_view::npos) refuse(notation, "is not closed");
            ++j;
        } else {
            while (j < s.size() && s[j] != ' ') ++j;
        }
        out.emplace_back(s.substr(i, j - i));
        i = j;
    }
    return out;
}

// Options of a notation that knows only "blank" (blank when zero), from w[from] on.
bool read_blank_option(const std::vector<std::string>& w, std::size_t from, std::string_view notation) {
    bool blank = false;
    for (std::size_t i = from; i < w.size(); ++i) {
        if (w[i] == "blank") blank = true;
        else refuse(notation, "has an option it does not know");
    }
    return blank;
}

int number_of(std::string_view s, std::string_view notation) {
    int v = 0;
    auto [p, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
    if (ec != std::errc() || p != s.data() + s.size() || v < 0) refuse(notation, "needs a number");
    return v;
}

// --- patterns and strings

std::vector<std::uint8_t> pattern(std::string_view text, bool lowercase, bool marks, std::string_view notation) {
    Record r(picture::kTypePattern);
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (marks && c == '\\' && i + 1 < text.size()) {
            r.add(text[++i], pc::kLiteral);
        } else if (c == '#') {
            r.add('#', pc::kDigit);
        } else if (marks && c == '^') {
            r.add('#', pc::kDigit | picture::kZeroAsBlank);
        } else {
            r.add(c, pc::kLiteral);
        }
    }
    describe_positions(r, false);
    r.set(picture::pattern::kLowercase, lowercase ? 1 : 0);
    return r.descriptor(notation);
}

std::vector<std::uint8_t> string_picture(int width, std::string_view notation) {
    if (width < 1 || width > 255) refuse(notation, "has no width from 1 to 255");
    std::vector<std::uint8_t> d(1 + picture::kTokens, 0);
    d[0] = kind::kPicture;
    d[1 + picture::kWidth] = static_cast<std::uint8_t>(width);
    d[1 + picture::kTypeByte] = picture::kAlways | picture::kTypeString;
    return d;
}

// --- numbers

// A number notation read into its parts: "<w>[.<d>] [<layout>] [options]".
struct NumberNotation {
    int width = 0;
    int places = 0;
    std::string layout;
    bool blank = false;     // blank when zero
    bool floating = false;  // sign and currency float next to the number
    bool pinned = false;    // floating, but at their fixed positions
    bool fill = true;       // leading positions take the fill character
    char fill_char = ' ';

    // Integer digits but the last show a leading zero as a blank, unless a
    // fill character takes its place.
    bool suppress() const { return fill_char == ' '; }
};

// "<w>" or "<w>.<d>".
void read_width_and_places(std::string_view word, NumberNotation& n, std::string_view notation) {
    if (const auto dot = word.find('.'); dot != std::string_view::npos) {
        n.width = number_of(word.substr(0, dot), notation);
        n.places = number_of(word.substr(dot + 1), notation);
    } else {
        n.width = number_of(word, notation);
    }
}

// The layout of a number written without one: integer digits, then the
// point and the places.
std::string plain_layout(int width, int places, std::string_view notation) {
    const int integers = places > 0 ? width - places - 1 : width;
    if (integers < 0) refuse(notation, "has more places than its width");
    std::string layout(static_cast<std::size_t>(integers), '#');
    if (places > 0) layout += '.' + std::string(static_cast<std::size_t>(places), '#');
    return layout;
}

void read_number_option(const std::string& o, NumberNotation& n, bool& fill_given, std::string_view notation) {
    if (o == "blank") n.blank = true;
    else if (o == "float") n.floating = true;
    else if (o == "pinned") n.floating = n.pinned = true;
    else if (o == "nofill") n.fill = false;
    else if (o.rfind("fill=", 0) == 0 && o.size() == 6) {
        n.fill = fill_given = true;
        n.fill_char = o[5];
    } else refuse(notation, "has an option it does not know");
}

NumberNotation read_number_notation(std::string_view rest, std::string_view notation) {
    const auto w = words(rest, notation);
    if (w.empty()) refuse(notation, "needs a width");
    NumberNotation n;
    read_width_and_places(w[0], n, notation);
    std::size_t next = 1;
    if (next < w.size() && w[next].front() == '[') {
        n.layout = w[next].substr(1, w[next].size() - 2);
        ++next;
    } else {
        n.layout = plain_layout(n.width, n.places, notation);
    }
    bool fill_given = false;
    for (; next < w.size(); ++next) read_number_option(w[next], n, fill_given, notation);
    // A floating sign or currency takes the leading positions unless a fill is asked for.
    if (n.floating && !fill_given) n.fill = false;
    return n;
}

// What the layout's tokens hold; positions are token indexes, -1 for none.
struct NumberLayout {
    int point = -1;
    int leading_sign = -1;
    int trailing_sign = -1;
    int integers = 0;
    int decimals = 0;
    int currency_at = -1;
    std::string currency;
};

// "$" or "{text}" at layout[i]: its characters become currency positions,
// which must stand together. Returns the index of the text's last character.
std::size_t add_currency(const std::string& layout, std::size_t i, Record& r, NumberLayout& l,
                         std::string_view notation) {
    const int at = static_cast<int>(r.tokens().size());
    std::string text = "$";
    if (layout[i] == '{') {
        const std::size_t close = layout.find('}', i);
        if (close == std::string::npos) refuse(notation, "has an open currency text");
        text = layout.substr(i + 1, close - i - 1);
        i = close;
    }
    if (l.currency_at >= 0 && l.currency_at + static_cast<int>(l.currency.size()) != at)
        refuse(notation, "has two currency texts");
    if (l.currency_at < 0) l.currency_at = at;
    l.currency += text;
    for (char t : text) r.add(t, pc::kCurrency);
    return i;
}

// The layout's characters as position tokens: # digit, , grouping, the
// first . the point, currency, a sign before the first or after the last
// digit, anything else a literal.
NumberLayout add_number_tokens(const std::string& layout, Record& r, std::string_view notation) {
    const std::size_t first_hash = layout.find('#');
    const std::size_t last_hash = layout.rfind('#');
    if (first_hash == std::string::npos) refuse(notation, "has no digit position");
    NumberLayout l;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = layout[i];
        const int at = static_cast<int>(r.tokens().size());
        if (c == '#') {
            r.add('#', pc::kDigit);
            (l.point < 0 ? l.integers : l.decimals)++;
        } else if (c == ',') {
            r.add(',', pc::kGrouping);
        } else if (c == '.' && l.point < 0) {
            l.point = at;
            r.add('.', pc::kPoint);
        } else if (c == '$' || c == '{') {
            i = add_currency(layout, i, r, l, notation);
        } else if ((c == '-' || c == '(') && i < first_hash && l.leading_sign < 0) {
            l.leading_sign = at;
            r.add(c, pc::kSign);
        } else if ((c == '-' || c == ')') && i > last_hash && l.trailing_sign < 0) {
            l.trailing_sign = at;
            r.add(c, pc::kSign2);
        } else {
            r.add(c, pc::kLiteral);
        }
    }
    return l;
}

void check_number_layout(const NumberNotation& n, const NumberLayout& l, const Record& r,
                         std::string_view notation) {
    if (static_cast<int>(r.tokens().size()) != n.width) refuse(notation, "has a layout that is not its width");
    if (l.decimals != n.places) refuse(notation, "has a layout with other places");
    if (l.currency.size() > pn::kCurrencyMax) refuse(notation, "has a currency text longer than 7");
}

int numeric_flags(const NumberNotation& n, const NumberLayout& l) {
    int flags = static_cast<int>(l.currency.size()) & pn::kCurrencyLengthMask;
    if (n.floating) flags |= pn::kFloat;
    if (!l.currency.empty()) flags |= pn::kHasCurrency;
    if (l.leading_sign >= 0) flags |= pn::kHasLeadingSign;
    if (l.trailing_sign >= 0) flags |= pn::kHasTrailingSign;
    if (n.fill) flags |= pn::kFillLeading;
    return flags;
}

// Signs, fill, currency text, flags and the fixed-positions byte.
void set_sign_and_currency_bytes(Record& r, const NumberNotation& n, const NumberLayout& l) {
    const auto& t = r.tokens();
    if (l.leading_sign >= 0) {
        r.set(pn::kLeadingSign, t[static_cast<std::size_t>(l.leading_sign)].c);
        r.set(pn::kLeadingSignPosition, l.leading_sign);
    }
    if (l.trailing_sign >= 0) {
        r.set(pn::kTrailingSign, t[static_cast<std::size_t>(l.trailing_sign)].c);
        r.set(pn::kTrailingSignPosition, l.trailing_sign);
    }
    r.set(pn::kFill, n.fill ? n.fill_char : 0);
    for (std::size_t i = 0; i < l.currency.size(); ++i) r.set(pn::kCurrency + i, l.currency[i]);
    r.set(pn::kFlags, numeric_flags(n, l));
    r.set(pn::kPinned, n.pinned ? 1 : 0);
}

std::vector<std::uint8_t> number(std::string_view rest, std::string_view notation) {
    const NumberNotation n = read_number_notation(rest, notation);
    Record r(picture::kTypeNumeric);
    if (n.blank) r.flag(picture::kBlankWhenZero);
    const NumberLayout l = add_number_tokens(n.layout, r, notation);
    check_number_layout(n, l, r, notation);
    const int size = static_cast<int>(r.tokens().size());
    const int last_integer = mark_integer_digits(r, size, l.point, l.integers, n.suppress());
    // Without integer digits the position left of the point stands for the last one.
    const int last_integer_position = last_integer >= 0 ? last_integer : (l.point > 0 ? l.point - 1 : 0);
    set_digit_bytes(r, last_integer_position, l.integers, n.places, l.point >= 0 ? l.point : size);
    set_sign_and_currency_bytes(r, n, l);
    return r.descriptor(notation);
}

// What an exponential layout's tokens hold; positions are token indexes.
struct ExponentialLayout {
    int point = -1;
    int marker = -1;
    int integers = 0;
    int decimals = 0;
};

// The mantissa (digits, point, grouping, a sign position before its first
// digit, literals), the marker, then the exponent's sign and digits.
ExponentialLayout add_exponential_tokens(const std::string& layout, Record& r, std::string_view notation) {
    ExponentialLayout l;
    int first_digit = -1;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = layout[i];
        const int at = static_cast<int>(i);
        if (l.marker < 0) {
            if (c == '#') {
                if (first_digit < 0) first_digit = at;
                r.add('#', pc::kDigit);
                (l.point < 0 ? l.integers : l.decimals)++;
            } else if (c == '.' && l.point < 0) {
                l.point = at;
                r.add('.', pc::kPoint);
            } else if (c == ',') {
                r.add(',', pc::kGrouping);
            } else if (c == 'E' || c == 'e') {
                l.marker = at;
                r.add(c, pc::kExponentMarker);
            } else if ((c == ' ' || c == '-') && first_digit < 0) {
                r.add(' ', pc::kSign);
            } else {
                r.add(c, pc::kLiteral);
            }
        } else if (at == l.marker + 1 && (c == '+' || c == '-')) {
            r.add('+', pc::kExponentDigit);
        } else if (c == '#') {
            r.add('#', pc::kDigit);
        } else {
            refuse(notation, "has a character it does not know in the exponent");
        }
    }
    if (l.marker < 0 || l.integers == 0 || static_cast<int>(layout.size()) <= l.marker + 2)
        refuse(notation, "needs mantissa digits, a marker, a sign and exponent digits");
    if (r.tokens()[static_cast<std::size_t>(l.marker + 1)].code != pc::kExponentDigit)
        refuse(notation, "needs an exponent sign after its marker");
    return l;
}

std::vector<std::uint8_t> exponential(std::string_view rest, std::string_view notation) {
    const auto w = words(rest, notation);
    std::size_t next = 0;
    if (next < w.size() && w[next].front() != '[') ++next;  // an optional w.d, read from the layout
    if (next >= w.size() || w[next].front() != '[') refuse(notation, "needs its layout");
    const std::string layout = w[next].substr(1, w[next].size() - 2);
    Record r(picture::kTypeExponential);
    if (read_blank_option(w, next + 1, notation)) r.flag(picture::kBlankWhenZero);
    const ExponentialLayout l = add_exponential_tokens(layout, r, notation);
    const int last_integer = mark_integer_digits(r, l.marker, l.point, l.integers, true);
    set_digit_bytes(r, last_integer, l.integers, l.decimals, l.point >= 0 ? l.point : l.marker);
    r.set(pn::kExponentMarkerPosition, l.marker);
    return r.descriptor(notation);
}

// --- dates and times

// Layouts by style: d a digit, N a position of the month's name, s the
// separator, _ a blank.
constexpr const char* kDateLayouts[13] = {
    nullptr,
    "ddsddsdd",               // 1  mm/dd/yy
    "ddsddsdddd",             // 2  mm/dd/yyyy
    "NNN_dds_dddd",           // 3  MMM dd, yyyy
    "NNNNNNNNNNNN_dds_dddd",  // 4  Month dd, yyyy (name right-aligned in 12, then closed up)
    "ddsddsdd",               // 5  dd/mm/yy
    "ddsddsdddd",             // 6  dd/mm/yyyy
    "ddsNNNsdd",              // 7  dd MMM yy
    "ddsNNNsdddd",            // 8  dd MMM yyyy
    "ddsddsdd",               // 9  yy/mm/dd
    "ddddsddsdd",             // 10 yyyy/mm/dd
    "dddddd",                 // 11 yymmdd
    "dddddddd",               // 12 yyyymmdd
};

std::vector<std::uint8_t> date_picture(std::string_view rest, std::string_view notation) {
    const auto w = words(rest, notation);
    if (w.size() < 2 || w[0] != "style") refuse(notation, "needs a style");
    const int style = number_of(w[1], notation);
    if (style < 1 || style > 12) refuse(notation, "has a date style outside 1 to 12");
    char separator = style == 3 || style == 4 ? ',' : style == 7 || style == 8 ? ' ' : '/';
    bool blank = false;
    for (std::size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "blank") blank = true;
        else if (w[i].size() == 3 && w[i].front() == '"') separator = w[i][1];
        else refuse(notation, "has an option it does not know");
    }
    Record r(picture::kTypeDate);
    if (blank) r.flag(picture::kBlankWhenZero);
    for (const char* c = kDateLayouts[style]; *c; ++c) {
        if (*c == 'd') r.add('#', pc::kDigit);
        else r.add(*c == 's' ? separator : ' ', pc::kLiteral);
    }
    if (style != 2 && style < 9) suppress_first_digit(r);
    describe_positions(r, true);
    r.set(picture::date::kStyle, style);
    r.set(picture::date::kSeparator, separator);
    return r.descriptor(notation);
}

constexpr const char* kTimeLayouts[5] = {nullptr, "##:##", "####", "##:##  ", "##:##:##"};

std::vector<std::uint8_t> time_picture(std::string_view rest, std::string_view notation) {
    const auto w = words(rest, notation);
    if (w.size() < 2 || w[0] != "style") refuse(notation, "needs a style");
    const int style = number_of(w[1], notation);
    if (style < 1 || style > 4) refuse(notation, "has a time style outside 1 to 4");
    Record r(picture::kTypeTime);
    if (read_blank_option(w, 2, notation)) r.flag(picture::kBlankWhenZero);
    for (const char* c = kTimeLayouts[style]; *c; ++c) r.add(*c, *c == '#' ? pc::kDigit : pc::kLiteral);
    if (style != 2) suppress_first_digit(r);
    describe_positions(r, true);
    r.set(picture::time::kStyle, style);
    return r.descriptor(notation);
}

bool starts_with(std::string_view s, std::string_view word) {
    return s.size() > word.size() && s.substr(0, word.size()) == word && s[word.size()] == ' ';
}

}  // namespace

std::vector<std::uint8_t> picture_descriptor(std::string_view notation) {
    const std::string_view n = notation;
    if (n.size() >= 2 && (n.front() == 'P' || n.front() == 'p') && n.back() == n.front())
        return pattern(n.substr(1, n.size() - 2), n.front() == 'p', false, notation);
    if (n.size() > 2 && (n.substr(0, 2) == "@S" || n.substr(0, 2) == "@s"))
        return string_picture(number_of(n.substr(2), notation), notation);
    if (starts_with(n, "text")) return string_picture(number_of(n.substr(5), notation), notation);
    if (starts_with(n, "pattern")) return pattern(n.substr(8), false, true, notation);
    if (starts_with(n, "number")) return number(n.substr(7), notation);
    if (starts_with(n, "exponential")) return exponential(n.substr(12), notation);
    if (starts_with(n, "date")) return date_picture(n.substr(5), notation);
    if (starts_with(n, "time")) return time_picture(n.substr(5), notation);
    refuse(notation, "not known");
}

std::string pattern_header_text(const std::uint8_t* record) {
    const PictureRecord r(record);
    if (r.type() != picture::kTypePattern) return {};
    const char delimiter = record[picture::pattern::kLowercase] == 1 ? 'p' : 'P';
    std::string s(1, delimiter);
    for (int i = 0; i < r.width(); ++i) s += r.code(i) == picture::code::kDigit ? '#' : r.token_char(i);
    s += delimiter;
    return s;
}

}  // namespace velmora::frame
