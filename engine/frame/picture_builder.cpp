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

// Bytes 2, 3 (unless skipped), 4 and 5 from the tokens; the last position
// gets the last-position bit.
void describe_positions(Record& r, bool first_digit_byte) {
    auto& t = r.tokens();
    int first = -1, last = -1, count = 0;
    for (std::size_t i = 0; i < t.size(); ++i)
        if (is_digit_code(t[i])) {
            if (first < 0) first = static_cast<int>(i);
            last = static_cast<int>(i);
            ++count;
        }
    r.set(picture::kLastIntegerPosition, last < 0 ? 0 : last);
    if (first_digit_byte) r.set(picture::kFirstDigitPosition, first < 0 ? 0 : first);
    r.set(picture::kLastPosition, static_cast<int>(t.size()) - 1);
    r.set(picture::kDigitPositions, count);
    if (!t.empty()) t.back().code |= picture::kLast;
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

std::vector<std::uint8_t> number(std::string_view rest, std::string_view notation) {
    const auto w = words(rest, notation);
    if (w.empty()) refuse(notation, "needs a width");
    int width = 0, places = 0;
    if (const auto dot = w[0].find('.'); dot != std::string::npos) {
        width = number_of(std::string_view(w[0]).substr(0, dot), notation);
        places = number_of(std::string_view(w[0]).substr(dot + 1), notation);
    } else {
        width = number_of(w[0], notation);
    }
    std::string layout;
    std::size_t next = 1;
    if (next < w.size() && w[next].front() == '[') {
        layout = w[next].substr(1, w[next].size() - 2);
        ++next;
    } else {
        const int integers = places > 0 ? width - places - 1 : width;
        if (integers < 0) refuse(notation, "has more places than its width");
        layout = std::string(static_cast<std::size_t>(integers), '#');
        if (places > 0) layout += '.' + std::string(static_cast<std::size_t>(places), '#');
    }
    bool blank = false, floating = false, pinned = false, fill = true, suppress = true, fill_given = false;
    char fill_char = ' ';
    for (; next < w.size(); ++next) {
        const std::string& o = w[next];
        if (o == "blank") blank = true;
        else if (o == "float") floating = true;
        else if (o == "pinned") floating = pinned = true;
        else if (o == "nofill") fill = false;
        else if (o.rfind("fill=", 0) == 0 && o.size() == 6) {
            fill = fill_given = true;
            fill_char = o[5];
            suppress = fill_char == ' ';
        } else refuse(notation, "has an option it does not know");
    }
    if (floating && !fill_given) fill = false;

    Record r(picture::kTypeNumeric);
    if (blank) r.flag(picture::kBlankWhenZero);
    const std::size_t first_hash = layout.find('#');
    const std::size_t last_hash = layout.rfind('#');
    if (first_hash == std::string::npos) refuse(notation, "has no digit position");
    int point = -1, lead = -1, trail = -1, integers = 0, decimals = 0, currency_at = -1;
    std::string currency;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = layout[i];
        const int at = static_cast<int>(r.tokens().size());
        if (c == '#') {
            r.add('#', pc::kDigit);
            (point < 0 ? integers : decimals)++;
        } else if (c == ',') {
            r.add(',', pc::kGrouping);
        } else if (c == '.' && point < 0) {
            point = at;
            r.add('.', pc::kPoint);
        } else if (c == '$' || c == '{') {
            std::string text = "$";
            if (c == '{') {
                const std::size_t close = layout.find('}', i);
                if (close == std::string::npos) refuse(notation, "has an open currency text");
                text = layout.substr(i + 1, close - i - 1);
                i = close;
            }
            if (currency_at >= 0 && currency_at + static_cast<int>(currency.size()) != at)
                refuse(notation, "has two currency texts");
            if (currency_at < 0) currency_at = at;
            currency += text;
            for (char t : text) r.add(t, pc::kCurrency);
        } else if ((c == '-' || c == '(') && i < first_hash && lead < 0) {
            lead = at;
            r.add(c, pc::kSign);
            r.set(pn::kLeadingSign, c);
        } else if ((c == '-' || c == ')') && i > last_hash && trail < 0) {
            trail = at;
            r.add(c, pc::kSign2);
            r.set(pn::kTrailingSign, c);
        } else {
            r.add(c, pc::kLiteral);
        }
    }
    const int size = static_cast<int>(r.tokens().size());
    if (size != width) refuse(notation, "has a layout that is not its width");
    if (decimals != places) refuse(notation, "has a layout with other places");
    if (currency.size() > pn::kCurrencyMax) refuse(notation, "has a currency text longer than 7");

    // Integer digit positions: the last is marked, the others suppress.
    int last_integer = -1, seen = 0;
    for (int i = 0; i < size; ++i) {
        Token& t = r.tokens()[static_cast<std::size_t>(i)];
        if (!is_digit_code(t) || (point >= 0 && i > point)) continue;
        if (++seen == integers) {
            t.code |= picture::kLast;
            last_integer = i;
        } else if (suppress) {
            t.code |= picture::kZeroAsBlank;
        }
    }
    int digit_positions = 0;
    for (const Token& t : r.tokens()) digit_positions += is_digit_code(t);
    r.set(picture::kLastIntegerPosition, last_integer >= 0 ? last_integer : (point > 0 ? point - 1 : 0));
    r.set(picture::kFirstDigitPosition, static_cast<int>(first_hash));
    r.set(picture::kLastPosition, size - 1);
    r.set(picture::kDigitPositions, digit_positions);
    r.set(pn::kIntegerDigits, integers);
    r.set(pn::kPlaces, places);
    r.set(pn::kPointPosition, point >= 0 ? point : size);
    r.set(pn::kPointChar, '.');
    if (lead >= 0) r.set(pn::kLeadingSignPosition, lead);
    if (trail >= 0) r.set(pn::kTrailingSignPosition, trail);
    r.set(pn::kFill, fill ? fill_char : 0);
    for (std::size_t i = 0; i < currency.size(); ++i) r.set(pn::kCurrency + i, currency[i]);
    int flags = static_cast<int>(currency.size()) & pn::kCurrencyLengthMask;
    if (floating) flags |= pn::kFloat;
    if (!currency.empty()) flags |= pn::kHasCurrency;
    if (lead >= 0) flags |= pn::kHasLeadingSign;
    if (trail >= 0) flags |= pn::kHasTrailingSign;
    if (fill) flags |= pn::kFillLeading;
    r.set(pn::kFlags, flags);
    r.set(pn::kPinned, pinned ? 1 : 0);
    // first_hash counts layout characters; with a currency text in braces
    // the position differs, so take it from the tokens.
    for (int i = 0; i < size; ++i)
        if (is_digit_code(r.tokens()[static_cast<std::size_t>(i)])) {
            r.set(picture::kFirstDigitPosition, i);
            break;
        }
    return r.descriptor(notation);
}

std::vector<std::uint8_t> exponential(std::string_view rest, std::string_view notation) {
    auto w = words(rest, notation);
    std::size_t next = 0;
    if (next < w.size() && w[next].front() != '[') ++next;  // an optional w.d, read from the layout
    if (next >= w.size() || w[next].front() != '[') refuse(notation, "needs its layout");
    const std::string layout = w[next].substr(1, w[next].size() - 2);
    bool blank = false;
    for (++next; next < w.size(); ++next) {
        if (w[next] == "blank") blank = true;
        else refuse(notation, "has an option it does not know");
    }
    Record r(picture::kTypeExponential);
    if (blank) r.flag(picture::kBlankWhenZero);
    int point = -1, marker = -1, integers = 0, decimals = 0, first_digit = -1;
    for (std::size_t i = 0; i < layout.size(); ++i) {
        const char c = layout[i];
        const int at = static_cast<int>(i);
        if (marker < 0) {
            if (c == '#') {
                if (first_digit < 0) first_digit = at;
                r.add('#', pc::kDigit);
                (point < 0 ? integers : decimals)++;
            } else if (c == '.' && point < 0) {
                point = at;
                r.add('.', pc::kPoint);
            } else if (c == ',') {
                r.add(',', pc::kGrouping);
            } else if (c == 'E' || c == 'e') {
                marker = at;
                r.add(c, pc::kExponentMarker);
            } else if ((c == ' ' || c == '-') && first_digit < 0) {
                r.add(' ', pc::kSign);
            } else {
                r.add(c, pc::kLiteral);
            }
        } else if (at == marker + 1 && (c == '+' || c == '-')) {
            r.add('+', pc::kExponentDigit);
        } else if (c == '#') {
            r.add('#', pc::kDigit);
        } else {
            refuse(notation, "has a character it does not know in the exponent");
        }
    }
    if (marker < 0 || integers == 0 || static_cast<int>(layout.size()) <= marker + 2)
        refuse(notation, "needs mantissa digits, a marker, a sign and exponent digits");
    if (r.tokens()[static_cast<std::size_t>(marker + 1)].code != pc::kExponentDigit)
        refuse(notation, "needs an exponent sign after its marker");
    int seen = 0, last_integer = 0, digit_positions = 0;
    for (int i = 0; i < marker; ++i) {
        Token& t = r.tokens()[static_cast<std::size_t>(i)];
        if (!is_digit_code(t) || (point >= 0 && i > point)) continue;
        if (++seen == integers) {
            t.code |= picture::kLast;
            last_integer = i;
        } else {
            t.code |= picture::kZeroAsBlank;
        }
    }
    for (const Token& t : r.tokens()) digit_positions += is_digit_code(t);
    const int size = static_cast<int>(r.tokens().size());
    r.set(picture::kLastIntegerPosition, last_integer);
    r.set(picture::kFirstDigitPosition, first_digit);
    r.set(picture::kLastPosition, size - 1);
    r.set(picture::kDigitPositions, digit_positions);
    r.set(pn::kIntegerDigits, integers);
    r.set(pn::kPlaces, decimals);
    r.set(pn::kPointPosition, point >= 0 ? point : marker);
    r.set(pn::kPointChar, '.');
    r.set(pn::kExponentMarkerPosition, marker);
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
    bool blank = false;
    for (std::size_t i = 2; i < w.size(); ++i) {
        if (w[i] == "blank") blank = true;
        else refuse(notation, "has an option it does not know");
    }
    Record r(picture::kTypeTime);
    if (blank) r.flag(picture::kBlankWhenZero);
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
