/*
 * Turns an imported cell, as a spreadsheet may write it, into the plain text its field takes.
 * plain_cell picks the way by the field's type: dates are reordered, amounts lose '$' and
 * grouping, and text can be mapped to code page 437 and then cut to length. Only an amount can be
 * refused here; another cell in no known form goes on unchanged. The counts in CellChanges add up
 * over calls.
 */
#include "app/tool/spreadsheet_cells.h"

#include <cctype>
#include <cstdio>

#include "app/tool/field_text.h"
#include "engine/frame/date_time.h"
#include "platform/linux/transliteration.h"

namespace velmora::app::tool {

namespace ft = files::field_type;

namespace {

bool digits_only(std::string_view s) {
    if (s.empty()) return false;
    for (const char c : s)
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    return true;
}

std::string_view trimmed(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t')) s.remove_suffix(1);
    return s;
}

// m/d/yyyy or m/d/yy as 2025-01-02 (the calendar is the field's to check);
// nothing for another form.
std::string month_day_year(std::string_view s, int this_year) {
    // With no slash at all, first + 1 wraps round to 0 and the second search fails too, so the
    // test below covers both.
    const auto first = s.find('/'), second = s.find('/', first + 1);
    if (first == std::string_view::npos || second == std::string_view::npos) return "";
    const std::string_view m = s.substr(0, first), d = s.substr(first + 1, second - first - 1),
                           y = s.substr(second + 1);
    // At most four digits reach std::stoi, so it stays in range. The month's value is not checked:
    // 13/2/2025 gives 2025-13-02.
    if (!digits_only(m) || !digits_only(d) || !digits_only(y) || m.size() > 2 || d.size() > 2 ||
        (y.size() != 2 && y.size() != 4))
        return "";
    int year = std::stoi(std::string(y));
    if (y.size() == 2) year = frame::two_digit_year(year, this_year);
    char iso[16];
    std::snprintf(iso, sizeof iso, "%04d-%02d-%02d", year, std::stoi(std::string(m)), std::stoi(std::string(d)));
    return iso;
}

// Digits grouped by threes with the separator (1,299 or 1.299), the
// separator taken out; nothing when the groups are not threes.
std::optional<std::string> ungrouped(std::string_view whole, char grouping) {
    std::string out;
    std::size_t group = 0, groups = 0;
    // Read from the right, 1,299 counts 9, 9, 2, meets the separator at three and starts again
    // with 1. 12,99 fails on a group of two, and ,299 on a separator with nothing before it.
    for (std::size_t i = whole.size(); i-- > 0;) {
        if (whole[i] == grouping) {
            if (group != 3 || i == 0) return std::nullopt;
            group = 0;
            ++groups;
            continue;
        }
        if (!std::isdigit(static_cast<unsigned char>(whole[i]))) return std::nullopt;
        out.insert(out.begin(), whole[i]);
        ++group;
    }
    // The leftmost group may be shorter than three but not longer: 1299,000 is refused, while 1299
    // without a separator passes.
    if (groups > 0 && group > 3) return std::nullopt;
    return out;
}

// An amount as spreadsheets write it: a sign, a '$', grouping, a decimal
// comma; the plain number, or the problem. Nothing of these: as it is.
std::string plain_amount(std::string_view s, const CellForms& forms, std::string& plain) {
    std::string sign;
    auto take_sign = [&] {
        if (!s.empty() && (s.front() == '-' || s.front() == '+')) {
            sign = s.front() == '-' ? "-" : "";
            s.remove_prefix(1);
        }
    };
    take_sign();
    const bool dollar = !s.empty() && s.front() == '$';
    if (dollar) {
        s.remove_prefix(1);
        // The sign may stand on either side of the '$': -$5 and $-5 both become -5.
        if (sign.empty()) take_sign();
    }
    const bool comma = s.find(',') != std::string_view::npos;
    const bool point_grouping = forms.decimal_comma && s.find('.') != std::string_view::npos;
    // With decimal_comma a point is enough to go on, so 1.299 becomes 1299 and 12.50 is refused
    // for its group of two. What returns here has lost at most a leading '+' and is not checked
    // for digits.
    if (!dollar && !comma && !point_grouping) {
        plain = std::string(sign) + std::string(s);
        return "";
    }
    if (comma && !forms.decimal_comma && forms.separator == ';')
        return "has a comma, which a file separated by semicolons may mean as the decimal point: give "
               "--decimal-comma if it is one, or write the amount without grouping (1299.00)";
    const char point = forms.decimal_comma ? ',' : '.';
    const char grouping = forms.decimal_comma ? '.' : ',';
    const auto at = s.find(point);
    const std::string_view whole = s.substr(0, at);
    const std::string_view fraction = at == std::string_view::npos ? std::string_view() : s.substr(at + 1);
    const auto digits = ungrouped(whole, grouping);
    // With decimal_comma, 1.299,50 splits into 1.299 and 50 and gives 1299.50. An empty fraction
    // passes.
    if (!digits || (at != std::string_view::npos && !fraction.empty() && !digits_only(fraction)))
        return forms.decimal_comma
                   ? "is not an amount written like 1.299,50 or 12,50"
                   : "is not an amount written like 1,299.00, $12.50 or 1234.50 (commas only between groups of three "
                     "digits)";
    plain = sign + *digits + (at == std::string_view::npos ? "" : "." + std::string(fraction));
    return "";
}

std::size_t characters(std::string_view utf8) {
    std::size_t n = 0;
    // Continuation bytes (10xxxxxx) are not counted, so a two-byte letter counts once.
    for (const char c : utf8) n += (static_cast<unsigned char>(c) & 0xC0) != 0x80;
    return n;
}

// The first n characters of UTF-8 text.
std::string first_characters(std::string_view utf8, std::size_t n) {
    std::size_t i = 0;
    for (std::size_t seen = 0; i < utf8.size(); ++i) {
        // Stops at the lead byte of character n + 1, not right after that of character n, so the
        // last character kept has all its bytes.
        if ((static_cast<unsigned char>(utf8[i]) & 0xC0) != 0x80 && seen++ == n) break;
    }
    return std::string(utf8.substr(0, i));
}

}  // namespace

std::string plain_cell(const files::FieldDeclaration& field, std::string_view cell, const CellForms& forms,
                       std::string& plain, CellChanges& changes) {
    plain.assign(cell);
    if (field.type == ft::kPictured) return "";
    if (field.type == ft::kDecimal) {
        const std::string_view value = trimmed(cell);
        if (is_date_field(field)) {
            if (std::string iso = month_day_year(value, forms.this_year); !iso.empty()) plain = iso;
            return "";
        }
        return plain_amount(value, forms, plain);
    }
    if (forms.transliterate) {
        if (const auto letters = platform::transliterate_to_cp437(cell); letters && *letters != cell) {
            plain = *letters;
            ++changes.transliterated;
        }
    }
    // Comes after the letters are replaced, so that the text measured is the one handed on. Blanks
    // at the end do not count: ABC and two blanks pass whole in a field of 3.
    if (forms.truncate) {
        std::string_view text = plain;
        while (!text.empty() && text.back() == ' ') text.remove_suffix(1);
        if (characters(text) > field.length) {
            plain = first_characters(text, field.length);
            ++changes.truncated;
        }
    }
    return "";
}

}  // namespace velmora::app::tool
