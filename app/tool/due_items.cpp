/*
 * Decides which records come due and describes them for people. A DueFinder is built for one file:
 * it settles from the file's label and fields which kinds can be found there, then record() works
 * out each wanted kind's day from the raw record bytes. Every day found passes through add(),
 * which alone applies the window and builds the item. Warranties and renewals add a number of
 * months to a date, cards carry their day themselves, and special dates return each year.
 */
#include "app/tool/due_items.h"

#include <cmath>
#include <tuple>

#include "app/tool/field_text.h"
#include "app/tool/file_labels.h"
#include "engine/frame/packed_decimal.h"

namespace velmora::app::tool {

namespace {

struct KindNames {
    std::string_view name;
    std::string_view text;
};
// Indexed by the value of DueKind, as is kKindFile below, so both tables must keep the order of
// the enum.
constexpr KindNames kKinds[kDueKinds] = {
    {"warranty", "warranty ends"}, {"extended-warranty", "ext. warranty ends"}, {"renewal", "renewal due"},
    {"card", "card expires"},      {"date", "special date"},
};

// The file each kind is found in.
constexpr std::string_view kKindFile[kDueKinds] = {"INVENTOR", "INVENTOR", "MAGS", "C_CARDS", "SPECIAL"};

// The date is stored as a packed decimal day count. A 0 passes through as it is, and
// day_of_standard_date() turns it into no day.
std::int32_t standard_date_of(const files::FieldDeclaration& f, const std::uint8_t* data) {
    return static_cast<std::int32_t>(frame::decimal_to_real(data + f.offset, {f.digits, f.places}));
}

// The separator appears only between two texts that are there, so a missing part leaves no stray
// comma or space.
std::string joined(const std::string& a, std::string_view between, const std::string& b) {
    if (a.empty()) return b;
    if (b.empty()) return a;
    return a + std::string(between) + b;
}

}  // namespace

std::string_view kind_name(DueKind kind) { return kKinds[static_cast<std::size_t>(kind)].name; }
std::string_view kind_text(DueKind kind) { return kKinds[static_cast<std::size_t>(kind)].text; }

std::optional<DueKind> kind_from_name(std::string_view name) {
    for (std::size_t i = 0; i < kDueKinds; ++i)
        if (kKinds[i].name == name) return static_cast<DueKind>(i);
    return std::nullopt;
}

// The kind compares by its place in the enum, so a warranty precedes a card on the same day. The
// files compare as pointers, by address rather than by label.
bool sooner(const DueItem& a, const DueItem& b) {
    return std::tie(a.day, a.kind, a.file, a.record) < std::tie(b.day, b.kind, b.file, b.record);
}

DueFinder::DueFinder(const files::FileDeclaration& file, const DueWindow& window, const std::vector<DueKind>& kinds)
    : file_(file), window_(window) {
    for (const DueKind k : kinds) {
        // A kind asked for counts only in the file that holds it; for a file such as MAGS just
        // Renewal can remain.
        if (kKindFile[static_cast<std::size_t>(k)] != file.label) continue;
        wanted_[static_cast<std::size_t>(k)] = true;
        concerned_ = true;
    }
    auto named = [&](const char* name) { return find_field(file_, name); };
    auto pair = [&](DueKind k, const char* date, const char* months) {
        months_after_[static_cast<std::size_t>(k)] = {named(date), named(months)};
        // Withdrawing the kind keeps record() from reading through a null date field.
        if (!months_after_[static_cast<std::size_t>(k)].date) wanted_[static_cast<std::size_t>(k)] = false;
    };
    pair(DueKind::Warranty, "INV:DATE_PURCH", "INV:WARR");
    pair(DueKind::ExtendedWarranty, "INV:EXTWARRDATE", "INV:EXTWARRANTY");
    pair(DueKind::Renewal, "MAG:SUB_DATE", "MAG:SUB_TIME");
    expiry_ = named("C_C:CARD_EXP");
    special_ = named("SPE:DATES");
    if (!expiry_) wanted_[static_cast<std::size_t>(DueKind::Card)] = false;
    if (!special_) wanted_[static_cast<std::size_t>(DueKind::Date)] = false;
}

// One record can give several items: an inventory record may have both its warranty and its
// extended warranty in the window.
void DueFinder::record(std::uint32_t number, const std::uint8_t* data, std::vector<DueItem>& out) {
    for (const DueKind k : {DueKind::Warranty, DueKind::ExtendedWarranty, DueKind::Renewal})
        if (wants(k)) months_after(k, months_after_[static_cast<std::size_t>(k)], number, data, out);
    if (wants(DueKind::Card))
        if (const auto day = day_of_standard_date(standard_date_of(*expiry_, data)))
            add(DueKind::Card, *day, number, data, out);
    if (wants(DueKind::Date)) yearly(number, data, out);
}

void DueFinder::months_after(DueKind kind, const MonthsAfter& fields, std::uint32_t number, const std::uint8_t* data,
                             std::vector<DueItem>& out) {
    const auto day = day_of_standard_date(standard_date_of(*fields.date, data));
    if (!day) return;
    const auto& months = *fields.months;
    double count = 0;
    // The length is either a decimal number or text, depending on how the field is declared.
    if (months.type == files::field_type::kDecimal) {
        count = frame::decimal_to_real(data + months.offset, {months.digits, months.places});
    } else {
        // A subscription's length is kept as the text of its menu item ("12").
        const std::string t = field_to_text(months, data);
        char* end = nullptr;
        count = std::strtol(t.c_str(), &end, 10);
        // The whole text must be a number: "12" counts, "12 mo" gives no item. Empty text needs
        // its own test, since strtol() stops at its end as well.
        if (t.empty() || *end != '\0') return;
    }
    if (count < 1) return;
    // Part months are dropped: 12.5 counts as 12. A purchase on 31 January 2026 with 1 month ends
    // on 28 February 2026.
    add(kind, add_months(*day, static_cast<int>(std::floor(count))), number, data, out);
}

void DueFinder::yearly(std::uint32_t number, const std::uint8_t* data, std::vector<DueItem>& out) {
    MonthDay md;
    const SpecialText read = read_special_date(field_to_text(*special_, data), md);
    // Blank dates are passed over without being counted; only text that should have been a date
    // and is none adds to the note for the user.
    if (read == SpecialText::Unreadable) ++unreadable_;
    if (read != SpecialText::MonthDay) return;
    const int first = static_cast<int>(std::chrono::year_month_day{window_.first()}.year());
    const int last = static_cast<int>(std::chrono::year_month_day{window_.last()}.year());
    // A window can reach over New Year. With 30 days around 20 December 2027 it runs from 20
    // November 2027 to 19 January 2028, so "01/05" is tried in both years and add() keeps only 5
    // January 2028. The typed year plays no part.
    for (int y = first; y <= last; ++y) add(DueKind::Date, in_year(md, y), number, data, out);
}

void DueFinder::add(DueKind kind, Day day, std::uint32_t number, const std::uint8_t* data, std::vector<DueItem>& out) {
    if (day < window_.first() || day > window_.last()) return;
    // The item points to the file's declaration, which must therefore outlive the items. The
    // description is built only for days inside the window.
    out.push_back({day, kind, &file_, number, due_description(kind, file_, data)});
}

// The file must be the one the kind belongs to, since the fields are looked up by name and used
// without a test. The result is empty when the fields are.
std::string due_description(DueKind kind, const files::FileDeclaration& file, const std::uint8_t* data) {
    auto text = [&](const char* name) { return field_to_text(*find_field(file, name), data); };
    switch (kind) {
    case DueKind::Warranty:
    case DueKind::ExtendedWarranty: {
        std::string what = text("INV:ITEM_DESC");
        // An item without a description is named by its maker and model instead.
        if (what.empty()) what = joined(text("INV:MANU_NAME"), " ", text("INV:MODEL_NO"));
        const std::string serial = text("INV:SERIAL_NO");
        return joined(what, ", ", serial.empty() ? "" : "serial " + serial);
    }
    case DueKind::Renewal:
        return text("MAG:MAG_NAME");
    case DueKind::Card:
        return joined(text("C_C:CARD_NAME"), ", ", text("C_C:CARD_BANK"));
    case DueKind::Date:
        return joined(joined(text("SPE:FIRSTN"), " ", text("SPE:LASTN")), ": ",
                      text("SPE:COMMENTS"));
    }
    return "";
}

}  // namespace velmora::app::tool
