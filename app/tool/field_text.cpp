/*
 * Turns the fields of a fixed-layout record into plain UTF-8 text and such text back into field
 * bytes. On the way out, put_field_text chooses a writer by field type and fills a buffer whose
 * size comes from field_text_room; field_to_text and append_field_text are built on it. On the way
 * in, field_from_text chooses a parser that checks the whole value before it changes the record,
 * and returns an empty string or the end of a complaint. A pictured field also needs the bytes
 * that field_picture builds. quoted_value and escaped prepare the offending text for such a
 * complaint.
 */
#include "app/tool/field_text.h"

#include "app/tool/byte_words.h"

#include <cctype>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "engine/frame/date_time.h"
#include "engine/frame/packed_decimal.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "engine/frame/picture_record.h"
#include "platform/linux/cp437.h"

namespace velmora::app::tool {

namespace ft = files::field_type;

namespace {

constexpr std::size_t kQuotedCharacters = 40;

frame::DecimalShape shape_of(const files::FieldDeclaration& f) { return {f.digits, f.places}; }

// The record's CP437 bytes as the characters they are, in UTF-8: the
// screen's glyphs show 0xFF (a no-break space) as a plain blank, which
// would come back from an import as another byte.
constexpr std::size_t kUtf8PerByte = 3;  // the most a byte becomes
// out needs room for kUtf8PerByte * n bytes. No terminator is written; the returned end is the
// only sign of the length.
char* put_utf8(const std::uint8_t* p, std::size_t n, char* out) {
    std::size_t i = 0;
    // The first word with any other byte ends this loop for good, and the rest of the text goes
    // byte by byte below, starting with that same word.
    for (; i + 8 <= n; i += 8) {  // eight at a time while blank to tilde
        const std::uint64_t w = word_at(p + i);
        if (!all_printable_ascii(w)) break;
        std::memcpy(out, &w, sizeof w);
        out += sizeof w;
    }
    for (; i < n; ++i) {
        const std::uint8_t b = p[i];
        if (b >= 0x20 && b < 0x7F) {  // blank to tilde: its own UTF-8
            *out++ = static_cast<char>(b);
            continue;
        }
        const std::string_view c = platform::cp437_character_utf8(b);
        std::memcpy(out, c.data(), c.size());
        out += c.size();
    }
    return out;
}

// One UTF-8 character at text[i]: its code point and length; nothing when
// the bytes there are no UTF-8: also a character written longer than it
// needs (C0 AF for "/"), a surrogate half or a code point past U+10FFFF.
struct Utf8Char {
    char32_t code = 0;
    std::size_t length = 0;
};
// i must be less than text.size(), since the first byte is read before any check of the length.
std::optional<Utf8Char> utf8_at(std::string_view text, std::size_t i) {
    const auto c = static_cast<unsigned char>(text[i]);
    Utf8Char out;
    if (c < 0x80) return Utf8Char{c, 1};
    // The lead byte gives the length and the top bits of the code, and each following byte adds
    // six more. For C3 A9: C3 & 1F is 3, then (3 << 6) | 29 is E9, so U+00E9 with length 2.
    if ((c & 0xE0) == 0xC0) out = {static_cast<char32_t>(c & 0x1F), 2};
    else if ((c & 0xF0) == 0xE0) out = {static_cast<char32_t>(c & 0x0F), 3};
    else if ((c & 0xF8) == 0xF0) out = {static_cast<char32_t>(c & 0x07), 4};
    else return std::nullopt;
    // A character cut off by the end of the text is refused here, before the loop reads past it.
    if (i + out.length > text.size()) return std::nullopt;
    for (std::size_t k = 1; k < out.length; ++k) {
        const auto cc = static_cast<unsigned char>(text[i + k]);
        if ((cc & 0xC0) != 0x80) return std::nullopt;
        out.code = (out.code << 6) | (cc & 0x3F);
    }
    // Indexed by length: the smallest code that needs so many bytes. C0 AF decodes to 2F with
    // length 2, which is below 80, so it is refused.
    static constexpr char32_t kShortest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (out.code < kShortest[out.length] || (out.code >= 0xD800 && out.code <= 0xDFFF) || out.code > 0x10FFFF)
        return std::nullopt;
    return out;
}

// C0 and C1 controls and DEL: a terminal acts on them.
bool is_control(char32_t c) { return c < 0x20 || (c >= 0x7F && c < 0xA0); }

// Blank to tilde: the characters whose code page 437 bytes are their own.
bool printable_ascii(std::string_view text) {
    // Where char is signed, bytes from 0x80 up are negative and fail the first test; where it is
    // unsigned they fail the second. Either way they count as not printable.
    for (const char c : text)
        if (c < 0x20 || c > 0x7E) return false;
    return true;
}

std::string too_long(std::size_t characters, const files::FieldDeclaration& f) {
    return "is too long for the field (" + std::to_string(characters) + " characters, at most " +
           std::to_string(f.length) + ")";
}

std::string code_point_name(char32_t c) {
    // The longest name, "U+10FFFF", takes 8 characters and the terminator.
    char name[16];
    std::snprintf(name, sizeof name, "U+%04X", static_cast<unsigned>(c));
    return name;
}

// UTF-8 to CP437; the empty string, or what keeps the text out of a field.
std::string to_cp437(std::string_view text, std::string& out) {
    // After a failure out holds the characters converted so far, so callers must look at the
    // returned problem before they use it.
    out.clear();
    std::size_t characters = 0;
    // i moves by bytes and characters by one for each character, so the complaint counts as a
    // reader would: in "ab" followed by FF, byte 0xFF comes after 2 characters.
    for (std::size_t i = 0; i < text.size(); ++characters) {
        const auto ch = utf8_at(text, i);
        if (!ch) {
            char byte[8];
            std::snprintf(byte, sizeof byte, "0x%02X", static_cast<unsigned char>(text[i]));
            return "is not UTF-8 text (byte " + std::string(byte) + " after " + std::to_string(characters) +
                   " characters): save the CSV file as UTF-8";
        }
        if (is_control(ch->code))
            return "holds a control character (" + code_point_name(ch->code) + "), which a field cannot hold";
        const auto b = platform::unicode_to_cp437(ch->code);
        if (!b)
            return "holds '" + std::string(text.substr(i, ch->length)) + "' (" + code_point_name(ch->code) +
                   "), which the files cannot hold: they keep the PC's code page 437, which has no such character";
        out += static_cast<char>(*b);
        i += ch->length;
    }
    return "";
}

// A plain number: optional sign, digits, optional point and digits.
struct NumberText {
    bool negative = false;
    std::string_view integer, fraction;
};
// The parts are views into s and live no longer than it does. "5." and ".5" are numbers; "", "-"
// and "." are not, because at least one side must have a digit.
bool parse_number(std::string_view s, NumberText& n) {
    std::size_t i = 0;
    n.negative = i < s.size() && s[i] == '-';
    if (i < s.size() && (s[i] == '-' || s[i] == '+')) ++i;
    const auto digits = [&] {
        const std::size_t from = i;
        while (i < s.size() && std::isdigit(static_cast<unsigned char>(s[i]))) ++i;
        return s.substr(from, i - from);
    };
    n.integer = digits();
    n.fraction = {};
    if (i < s.size() && s[i] == '.') {
        ++i;
        n.fraction = digits();
    }
    // Anything left over, such as a blank, a comma or a second point, makes the whole text no
    // number.
    return i == s.size() && !(n.integer.empty() && n.fraction.empty());
}

// The most digits a decimal may have for its digits to be taken from the
// text: a double holds every number of up to 15 digits closely enough that
// converting the text through one gives these very digits.
constexpr int kExactDigits = 15;

// A decimal's digits straight from a number's: the integer digits to the
// right of the integer places, the fraction from the first place on; the
// sign only on a value that is not zero.
void put_decimal_digits(std::uint8_t* p, frame::DecimalShape shape, bool negative, std::string_view integer,
                        std::string_view fraction) {
    // Digits not put below stay zero, so short numbers need no padding. The fraction's length is
    // not checked: the caller must keep it within the field's places.
    std::memset(p, 0, static_cast<std::size_t>(shape.bytes()));
    bool any = false;
    const auto put = [&](int k, char digit) {
        const int v = digit - '0';
        any = any || v != 0;
        frame::set_decimal_digit(p, k, v);
    };
    // With 5 digits and 2 places, "12" starts at 3 and fills positions 3 and 4, and a fraction "5"
    // goes to position 5. When the integer is longer than its places, at is negative and the loop
    // drops the leading digits.
    const int at = shape.digits - static_cast<int>(integer.size());
    for (std::size_t i = 0; i < integer.size(); ++i)
        if (at + static_cast<int>(i) >= 0) put(at + static_cast<int>(i), integer[i]);
    for (std::size_t i = 0; i < fraction.size(); ++i) put(shape.digits + static_cast<int>(i), fraction[i]);
    // The sign is the top bit of the first byte. It is set after the digits, and "-0.00" is stored
    // as plain zero.
    if (negative && any) p[0] |= 0x80;
}

// How a number for the field is written: "1234.50", "12", "7".
std::string number_example(const files::FieldDeclaration& f) {
    // Cut to the field's own shape so that the advice would be accepted: 2 digits and no places
    // give "12", 6 digits and 3 places give "1234.500".
    std::string example = f.digits == 0 ? "0" : std::string("1234").substr(0, std::min<std::size_t>(4, f.digits));
    if (f.places > 0) example += "." + (std::string("50") + std::string(f.places, '0')).substr(0, f.places);
    return example;
}

// Only blanks are cut; a tab stays and makes the value fail as a number or a date.
std::string_view trim(std::string_view s) {
    std::size_t b = 0, e = s.size();
    while (b < e && s[b] == ' ') ++b;
    while (e > b && s[e - 1] == ' ') --e;
    return s.substr(b, e - b);
}

const char* const kMonthNames[] = {"January", "February", "March",     "April",   "May",      "June",
                                   "July",    "August",   "September", "October", "November", "December"};

std::string date_from_text(std::string_view value, std::uint8_t* p, frame::DecimalShape shape) {
    auto shaped = [&] {
        // The length is tested first, so the fixed positions read here and in number below exist.
        if (value.size() != 10 || value[4] != '-' || value[7] != '-') return false;
        for (std::size_t i : {0, 1, 2, 3, 5, 6, 8, 9})
            if (!std::isdigit(static_cast<unsigned char>(value[i]))) return false;
        return true;
    };
    if (!shaped()) return "is not a date: write 2026-12-20 (year, month, day) or 12/20/2026";
    const auto number = [&](std::size_t from, std::size_t count) {
        int v = 0;
        for (std::size_t i = from; i < from + count; ++i) v = v * 10 + (value[i] - '0');
        return v;
    };
    const int y = number(0, 4), m = number(5, 2), d = number(8, 2);
    // The month must be settled before it is used for days_in_month and as an index into
    // kMonthNames.
    if (m < 1 || m > 12) return "is not a day of the calendar (there is no month " + std::to_string(m) + ")";
    if (y < 1801 || y > 2099) return "is not a date between 1801-01-01 and 2099-12-31";
    // The length depends on the year: 2023-02-29 is refused with "February 2023 has 28 days",
    // while 2024-02-29 passes.
    const int days = frame::days_in_month(y, m);
    if (d < 1 || d > days)
        return "is not a day of the calendar (" + std::string(kMonthNames[m - 1]) + " " + std::to_string(y) +
               " has " + std::to_string(days) + " days)";
    const std::int32_t day = frame::standard_date(y, m, d);
    // A field that is_date_field accepts has 9 digits and no places, so it takes the direct way
    // below.
    if (shape.digits + shape.places > kExactDigits) {
        frame::decimal_from_real(p, shape, day);
        return "";
    }
    char digits[16];
    const auto end = std::to_chars(digits, digits + sizeof digits, day).ptr;
    put_decimal_digits(p, shape, false, std::string_view(digits, static_cast<std::size_t>(end - digits)), {});
    return "";
}

std::string number_from_text(const files::FieldDeclaration& f, std::string_view value, std::uint8_t* p) {
    NumberText n;
    if (!parse_number(value, n))
        return "is not a number: write " + number_example(f) +
               ": digits, an optional sign and one decimal point, no grouping or currency sign";
    while (n.integer.size() > 1 && n.integer[0] == '0') n.integer.remove_prefix(1);
    // Leading zeros are gone by now except a last one: "007" is "7" and fits one digit. A field
    // with no integer digits still takes "0.5"; put_decimal_digits then drops the "0".
    if (n.integer.size() > f.digits && !(n.integer == "0" && f.digits == 0))
        return "is too large for the field (at most " + std::to_string(f.digits) + " digits before the point)";
    while (!n.fraction.empty() && n.fraction.back() == '0') n.fraction.remove_suffix(1);
    // Trailing zeros of the fraction do not count, so "1.500" fits two places. "1.505" is refused,
    // not rounded.
    if (n.fraction.size() > f.places)
        return f.places == 0 ? "has places, but the field holds whole numbers"
                             : "has more places than the field (at most " + std::to_string(f.places) + ")";
    // Up to 15 digits are copied from the text without rounding. A wider field goes through a
    // double, which may not hold every digit of a long number.
    if (f.digits + f.places <= kExactDigits) put_decimal_digits(p, shape_of(f), n.negative, n.integer, n.fraction);
    else frame::decimal_from_real(p, shape_of(f), std::strtod(std::string(value).c_str(), nullptr));
    return "";
}

const frame::NationalTexts& built_in_texts() {
    // Built once, on first use, and shared by all picture calls here, so that formatting and
    // reading back follow the same texts.
    static const frame::NationalTexts texts;
    return texts;
}

std::string through_picture(const std::uint8_t* picture, std::string_view value) {
    return frame::format_picture(picture, value, built_in_texts());
}

// The picture as its text with # in the digit positions, and a sample of
// it with digits there: "(###)-###-####", "(123)-456-7890".
struct PictureShape {
    std::string text, sample, sample_digits;
};
// text and sample get one character for each position of the picture, so an index into one fits
// the other. The sample digits run 1 to 9, then 0, then 1 again.
PictureShape shape_of_picture(const frame::PictureRecord& r) {
    PictureShape s;
    for (int pos = 0; pos < r.width(); ++pos) {
        if (r.code(pos) == frame::picture::code::kDigit) {
            const char digit = static_cast<char>('0' + (s.sample_digits.size() + 1) % 10);
            s.text += '#';
            s.sample += digit;
            s.sample_digits += digit;
        } else {
            s.text += r.token_char(pos);
            s.sample += r.token_char(pos);
        }
    }
    return s;
}

std::string pictured_from_text(const files::FieldDeclaration& f, std::string_view text, std::uint8_t* p,
                               const std::uint8_t* picture) {
    // Without its picture a field is refused, not stored as plain text.
    if (picture == nullptr) return "has no picture to be checked against";
    std::string bytes;
    if (std::string problem = to_cp437(text, bytes); !problem.empty()) return problem;
    while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
    const frame::PictureRecord r(picture);
    const auto width = static_cast<std::size_t>(r.width());
    // Stays empty until one of the cases below accepts the value; the size test after them turns
    // that into the complaint.
    std::string stored;
    const bool digits_alone = !bytes.empty() && bytes.find_first_not_of("0123456789") == std::string::npos;
    const PictureShape shape = shape_of_picture(r);
    if (bytes.empty()) {
        // The same text as untouched_field stores, so an empty value and a field passed over in
        // the form agree.
        stored = through_picture(picture, "0");
    } else if (digits_alone) {
        if (bytes.size() > shape.sample_digits.size())
            return "has more digits than the picture " + shape.text + " has places (" +
                   std::to_string(shape.sample_digits.size()) + ")";
        // as the form's editor takes them: typed into the digit places from
        // the left, the places after them 0, the text read back and shown
        // through the picture when the field is completed
        std::string typed = shape.sample;
        // For the picture "(###)-###-####" the digits "123" make typed "(123)-000-0000". That text
        // is read back to its value and formatted again, so what is stored is what the picture
        // itself produces.
        std::size_t next = 0;
        for (std::size_t pos = 0; pos < width; ++pos)
            if (shape.text[pos] == '#') typed[pos] = next < bytes.size() ? bytes[next++] : '0';
        stored = through_picture(picture, frame::deformat_picture(picture, typed, built_in_texts(), 0));
    } else if (bytes.size() <= width) {
        // the picture's own text: what formatting its value gives back unchanged
        bytes.resize(width, ' ');
        // The text is reduced to its value and formatted again. Only an identical result is
        // accepted, so a wrong separator or a character in the wrong place is not quietly
        // corrected.
        const std::string value = frame::deformat_picture(picture, bytes, built_in_texts(), 0);
        if (through_picture(picture, value) == bytes) stored = bytes;
    }
    // Also catches a text wider than the picture, which none of the cases took, and a picture
    // wider than the field, which would write past its end.
    if (stored.size() != width || stored.size() > f.length)
        return "does not fit the picture " + shape.text + ": write digits in its places (" + shape.sample +
               ") or the digits alone (" + shape.sample_digits + ")";
    // The picture may be narrower than the field; the bytes after it must be blanks, not remains
    // of the old value.
    std::memset(p, ' ', f.length);
    std::memcpy(p, stored.data(), stored.size());
    return "";
}

}  // namespace

std::vector<std::uint8_t> field_picture(const files::FileDeclaration& file, const files::FieldDeclaration& field) {
    // Picture numbers count from 1 and 0 means none, hence the - 1 below. A number past the list
    // gives an empty result, like a field of another type.
    if (field.type != ft::kPictured || field.picture == 0 || field.picture > file.pictures.size()) return {};
    std::vector<std::uint8_t> d = frame::picture_descriptor(file.pictures[field.picture - 1]);
    d.erase(d.begin());  // the kind byte
    return d;
}

// A pictured field without its picture is left blank here, where field_from_text would complain.
void untouched_field(const files::FieldDeclaration& f, std::uint8_t* record, const std::uint8_t* picture) {
    std::uint8_t* p = record + f.offset;
    if (f.type == ft::kDecimal) {
        frame::decimal_from_real(p, shape_of(f), 0);
        return;
    }
    std::memset(p, ' ', f.length);
    if (f.type == ft::kPictured && picture != nullptr) {
        const std::string zero = through_picture(picture, "0");
        // A picture wider than the field is cut, so that the next field is not overwritten.
        std::memcpy(p, zero.data(), std::min<std::size_t>(zero.size(), f.length));
    }
}

// The result is a view into the record, valid only while the record's bytes stay unchanged. Blanks
// are dropped from the end eight at a time, then singly; a field of blanks gives an empty view.
std::string_view text_bytes(const files::FieldDeclaration& f, const std::uint8_t* record) {
    const std::uint8_t* p = record + f.offset;
    std::size_t n = f.length;
    while (n >= 8 && word_at(p + n - 8) == kEachByte * ' ') n -= 8;
    while (n > 0 && p[n - 1] == ' ') --n;
    return {reinterpret_cast<const char*>(p), n};
}

// The shape alone decides: any decimal with 9 digits and no places is read and written as a date.
bool is_date_field(const files::FieldDeclaration& f) { return f.type == ft::kDecimal && f.digits == 9 && f.places == 0; }

// The room is for the worst case, not for the actual text: a text field of 30 bytes asks for 90.
std::size_t field_text_room(const files::FieldDeclaration& f) {
    return f.type == ft::kDecimal ? frame::decimal_text_room(shape_of(f)) : kUtf8PerByte * f.length;
}

namespace {

char* put_text(const files::FieldDeclaration& f, const std::uint8_t* p, char* out) {
    // p already points at the field while text_bytes expects the record's start, so the offset is
    // taken off again.
    return put_utf8(p, text_bytes(f, p - f.offset).size(), out);
}

// A standard date as 2026-12-20, none as nothing, and a number that is no
// day of the calendar as its nine digits.
char* put_date(const files::FieldDeclaration& f, const std::uint8_t* p, char* out) {
    // the day number: nine digits read exactly, and their sign
    const auto day = static_cast<std::int32_t>(frame::decimal_to_real(p, shape_of(f)));
    frame::CalendarDate d;
    // Nothing is written for zero, and field_from_text turns an empty text back into zero, so "no
    // date" survives an export and import.
    if (day == 0) return out;
    // The number is kept visible instead of being dropped. An import would refuse it, as it does
    // not have the form of a date.
    if (!frame::split_date(day, d)) return frame::put_decimal_text(p, shape_of(f), out);
    const auto digit = [](int v) { return static_cast<char>('0' + v); };
    const char text[10] = {digit(d.year / 1000 % 10), digit(d.year / 100 % 10), digit(d.year / 10 % 10),
                           digit(d.year % 10),        '-',                      digit(d.month / 10 % 10),
                           digit(d.month % 10),       '-',                      digit(d.day / 10 % 10),
                           digit(d.day % 10)};
    std::memcpy(out, text, sizeof text);
    return out + sizeof text;
}

// Leading zeros dropped, the places kept.
char* put_number(const files::FieldDeclaration& f, const std::uint8_t* p, char* out) {
    return frame::put_plain_decimal_text(p, shape_of(f), out);
}

}  // namespace

char* put_field_text(const files::FieldDeclaration& f, const std::uint8_t* record, char* out) {
    const std::uint8_t* p = record + f.offset;
    if (f.type != ft::kDecimal) return put_text(f, p, out);
    return is_date_field(f) ? put_date(f, p, out) : put_number(f, p, out);
}

void append_field_text(const files::FieldDeclaration& f, const std::uint8_t* record, std::string& out) {
    const std::size_t start = out.size();
    // Grown to the largest size first, written in place, then cut to the end that was returned.
    // The pointer is taken after the growth, because resize may move the string's bytes.
    out.resize(start + field_text_room(f));
    out.resize(static_cast<std::size_t>(put_field_text(f, record, out.data() + start) - out.data()));
}

std::string field_to_text(const files::FieldDeclaration& f, const std::uint8_t* record) {
    std::string out;
    append_field_text(f, record, out);
    return out;
}

std::string field_from_text(const files::FieldDeclaration& f, std::string_view text, std::uint8_t* record,
                            const std::uint8_t* picture) {
    std::uint8_t* p = record + f.offset;
    // Pictured fields go first, as their text must pass the picture even when it is plain ASCII.
    if (f.type == ft::kPictured) return pictured_from_text(f, text, p, picture);
    if (f.type != ft::kDecimal && printable_ascii(text)) {
        // its own code page 437 bytes
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        if (text.size() > f.length) return too_long(text.size(), f);
        // The whole field is blanked before the text goes in, so a shorter value leaves nothing of
        // a longer one behind.
        std::memset(p, ' ', f.length);
        std::memcpy(p, text.data(), text.size());
        return "";
    }
    if (f.type != ft::kDecimal) {
        std::string bytes;
        if (std::string problem = to_cp437(text, bytes); !problem.empty()) return problem;
        // the field is padded with blanks: trailing ones are no part of the value
        while (!bytes.empty() && bytes.back() == ' ') bytes.pop_back();
        // Measured after the conversion, in the bytes the field will hold: an accented letter of
        // two UTF-8 bytes takes one here.
        if (bytes.size() > f.length) return too_long(bytes.size(), f);
        std::memset(p, ' ', f.length);
        std::memcpy(p, bytes.data(), bytes.size());
        return "";
    }
    const std::string_view value = trim(text);
    // No text means zero, which in a date field means no date.
    if (value.empty()) {
        put_decimal_digits(p, shape_of(f), false, {}, {});  // zero
        return "";
    }
    return is_date_field(f) ? date_from_text(value, p, shape_of(f)) : number_from_text(f, value, p);
}

std::string escaped(std::string_view text) {
    std::string out;
    for (std::size_t i = 0; i < text.size();) {
        const auto ch = utf8_at(text, i);
        if (ch && !is_control(ch->code)) {
            out += text.substr(i, ch->length);
            i += ch->length;
            continue;
        }
        // A control character that is valid UTF-8 is escaped whole, so U+0085 becomes \xc2\x85. A
        // byte that is no UTF-8 is escaped alone, and decoding starts afresh at the next one.
        const std::size_t n = ch ? ch->length : 1;
        for (std::size_t k = 0; k < n; ++k) {
            char hex[8];
            std::snprintf(hex, sizeof hex, "\\x%02x", static_cast<unsigned char>(text[i + k]));
            out += hex;
        }
        i += n;
    }
    return out;
}

std::string quoted_value(std::string_view text) {
    // The cut falls between characters, never inside one; a byte that is no UTF-8 counts as one
    // character. Forty letters are shown whole, while forty-one give the first forty, "..." and
    // "(41 bytes)".
    std::size_t end = 0;
    for (std::size_t characters = 0; end < text.size() && characters < kQuotedCharacters; ++characters) {
        const auto ch = utf8_at(text, end);
        end += ch ? ch->length : 1;
    }
    if (end >= text.size()) return "'" + escaped(text) + "'";
    // The cut is made before escaping, so the limit counts characters of the value and escapes can
    // make the message longer. The size told is that of the whole value.
    return "'" + escaped(text.substr(0, end)) + "...' (" + std::to_string(text.size()) + " bytes)";
}

}  // namespace velmora::app::tool
