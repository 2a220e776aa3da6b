/*
 * Turns inventory records into report items and lays a finished report out as 80-column text, as
 * CSV or as printed sheets. inventory_item decodes one record; the caller gathers the items and
 * their order decides the order of the output. The text and the sheets share the title, heading
 * and body lines built here, while the CSV is written straight from the items. Text stays in code
 * page 437 during layout, where one byte is one column, and becomes UTF-8 only when the text or
 * CSV is written. Costs are whole cents throughout, so that the total is exact.
 */
#include "app/tool/inventory_report.h"

#include <algorithm>
#include <ostream>

#include "app/tool/field_text.h"
#include "app/tool/record_writers.h"
#include "platform/linux/cp437.h"

namespace velmora::app::tool {

namespace {

constexpr std::size_t kWidth = 80;
constexpr char kRule = '\xC4';  // code page 437's horizontal line
constexpr const char* kTitle = "Household inventory";

// The result refers into the declaration and lives no longer than it. A name that is not declared
// ends the program, so the names in inventory_item must match the declaration exactly.
const files::FieldDeclaration& field(const files::FileDeclaration& file, const char* name) {
    for (const auto& f : file.fields)
        if (f.name == name) return f;
    std::abort();  // the names below are the dictionary's
}

// Only blanks at the end are dropped; those in front stay, and a field of nothing but blanks gives
// an empty text.
std::string raw_text(const files::FieldDeclaration& f, const std::uint8_t* record) {
    std::size_t n = f.length;
    while (n > 0 && record[f.offset + n - 1] == ' ') --n;
    return {reinterpret_cast<const char*>(record + f.offset), n};
}

// No date, an empty text, a count of 0 or a character other than a digit (so "-3" and "1.5" too)
// all mean that there is no end date. From 2024-03-10, "24" gives 2026-03-10.
std::optional<Day> months_after(const std::optional<Day>& from, const std::string& months) {
    if (!from || months.empty() || months.find_first_not_of("0123456789") != std::string::npos) return std::nullopt;
    const int count = std::stoi(months);
    if (count < 1) return std::nullopt;
    return add_months(*from, count);
}

// The decimal point is passed over, so the text must carry both decimals: "1234.50" becomes 123450
// cents.
std::int64_t cents_of(const std::string& number) {
    std::int64_t cents = 0;
    bool negative = false;
    for (char c : number) {
        if (c == '-') negative = true;
        else if (c >= '0' && c <= '9') cents = cents * 10 + (c - '0');
    }
    return negative ? -cents : cents;
}

// The text in a column of its own width (cut when longer).
std::string cell(const std::string& text, std::size_t width) {
    std::string s = text.substr(0, width);
    s.resize(width, ' ');
    return s;
}

// left, and right ending at column 80.
std::string spread(const std::string& left, const std::string& right) {
    // At least one blank parts the two texts: 70 and 9 characters just fit into 80. Longer pairs
    // are not cut, and the line then runs past column 80.
    if (left.size() + 1 + right.size() > kWidth) return left + " " + right;
    return left + std::string(kWidth - left.size() - right.size(), ' ') + right;
}

std::string trimmed(std::string s) {
    // For a text of blanks only, the search gives npos, and adding 1 wraps it to 0, so the whole
    // text is erased.
    s.erase(s.find_last_not_of(' ') + 1);
    return s;
}

std::string day_text(const std::optional<Day>& day) { return day ? iso_text(*day) : ""; }

std::vector<std::string> heading() {
    // The widths are those of item_lines with the gap included: 35 is 34 and a blank, 19 is 18 and
    // a blank, 12 is 10 and two blanks. Change both together.
    return {spread(cell("Description", 35) + "Manufacturer", "Cost"),
            trimmed("  " + cell("Model", 19) + cell("Serial number", 19) + cell("Purchased", 12) + "Warranty end"),
            std::string(kWidth, kRule)};
}

std::vector<std::string> item_lines(const InventoryItem& i) {
    return {spread(cell(i.description, 34) + " " + i.manufacturer, money_text(i.cost_cents, true)),
            trimmed("  " + cell(i.model, 18) + " " + cell(i.serial, 18) + " " + cell(day_text(i.purchased), 10) +
                    "  " + day_text(i.warranty_end))};
}

// The body: a block of lines for each item, the heading of those without
// a key entry, and the count and total; a block stays on one sheet.
std::vector<std::vector<std::string>> body(const InventoryReport& r) {
    std::vector<std::vector<std::string>> blocks;
    bool unkeyed_heading = false;
    for (const InventoryItem& i : r.items) {
        // Relies on the keyed items coming first: the heading is put in once, before the first
        // item without a key entry, and whatever follows stands under it.
        if (!i.keyed && !unkeyed_heading) {
            blocks.push_back({"", "Without a key entry (no purchase date, serial number or cost given):", ""});
            unkeyed_heading = true;
        }
        blocks.push_back(item_lines(i));
    }
    const std::size_t n = r.items.size();
    // Written for an empty report too, which then reads "0 items" and a total of 0.00.
    blocks.push_back({std::string(kWidth, kRule),
                      spread(std::to_string(n) + (n == 1 ? " item" : " items"),
                             "Total replacement cost " + money_text(r.total_cents(), true))});
    return blocks;
}

std::string title_line(const InventoryReport& r) { return spread(kTitle, "printed " + iso_text(r.printed)); }

void write_utf8_line(std::ostream& out, const std::string& line) {
    out << platform::cp437_printout_to_utf8({reinterpret_cast<const std::uint8_t*>(line.data()), line.size()}) << "\n";
}

}  // namespace

InventoryItem inventory_item(const files::FileDeclaration& file, const std::uint8_t* record, bool keyed) {
    InventoryItem i;
    i.description = raw_text(field(file, "INV:ITEM_DESC"), record);
    i.manufacturer = raw_text(field(file, "INV:MANU_NAME"), record);
    i.model = raw_text(field(file, "INV:MODEL_NO"), record);
    i.serial = raw_text(field(file, "INV:SERIAL_NO"), record);
    i.purchased = parse_iso_day(field_to_text(field(file, "INV:DATE_PURCH"), record));
    const auto warranty = months_after(i.purchased, field_to_text(field(file, "INV:WARR"), record));
    // The extended warranty counts from its own date, so it can give an end even when the purchase
    // date is unknown.
    const auto extended = months_after(parse_iso_day(field_to_text(field(file, "INV:EXTWARRDATE"), record)),
                                       field_to_text(field(file, "INV:EXTWARRANTY"), record));
    // Bought 2024-01-10 with 12 months, and extended from 2025-01-10 by 24 months, the item is
    // covered until 2027-01-10.
    if (warranty && extended) i.warranty_end = std::max(*warranty, *extended);
    else i.warranty_end = warranty ? warranty : extended;
    i.cost_cents = cents_of(field_to_text(field(file, "INV:COST"), record));
    i.keyed = keyed;
    return i;
}

std::int64_t InventoryReport::total_cents() const {
    std::int64_t total = 0;
    for (const InventoryItem& i : items) total += i.cost_cents;
    return total;
}

std::string money_text(std::int64_t cents, bool grouped) {
    const bool negative = cents < 0;
    // The sign is taken off first, so that division and remainder work on a plain amount: -5 cents
    // gives "-0.05".
    const std::uint64_t whole = static_cast<std::uint64_t>(negative ? -cents : cents);
    std::string units = std::to_string(whole / 100);
    // Works from the right, so a comma already put in does not shift the places still to come:
    // "1234567" becomes "1234,567", then "1,234,567".
    if (grouped)
        for (std::size_t at = units.size(); at > 3; at -= 3) units.insert(at - 3, ",");
    const std::uint64_t c = whole % 100;
    return (negative ? "-" : "") + units + "." + (c < 10 ? "0" : "") + std::to_string(c);
}

void write_inventory_text(const InventoryReport& r, std::ostream& out) {
    write_utf8_line(out, title_line(r));
    out << "\n";
    for (const std::string& line : heading()) write_utf8_line(out, line);
    for (const auto& block : body(r))
        for (const std::string& line : block) write_utf8_line(out, line);
}

void write_inventory_csv(const InventoryReport& r, std::ostream& out) {
    const auto utf8 = [](const std::string& s) {
        return csv_cell(platform::cp437_printout_to_utf8({reinterpret_cast<const std::uint8_t*>(s.data()), s.size()}));
    };
    out << "description,manufacturer,model,serial_number,purchase_date,warranty_end,cost\r\n";
    for (const InventoryItem& i : r.items)
        out << utf8(i.description) << ',' << utf8(i.manufacturer) << ',' << utf8(i.model) << ',' << utf8(i.serial)
            << ',' << day_text(i.purchased) << ',' << day_text(i.warranty_end) << ',' << money_text(i.cost_cents, false)
            << "\r\n";
    const std::size_t n = r.items.size();
    // Six commas put the total into the seventh column, under cost.
    out << csv_cell("Total replacement cost of " + std::to_string(n) + (n == 1 ? " item" : " items")) << ",,,,,,"
        << money_text(r.total_cents(), false) << "\r\n";
}

std::vector<platform::PrintedPage> inventory_pages(const InventoryReport& r) {
    // Title, an empty line and the column heading; the foot's two lines.
    const std::size_t room = platform::kPageLines - 2 - heading().size() - 2;
    std::vector<std::vector<std::string>> sheets(1);
    for (const auto& block : body(r)) {
        // A block that does not fit goes whole to a new sheet, so an item's two lines are not
        // parted.
        if (sheets.back().size() + block.size() > room) sheets.emplace_back();
        // Empty lines only set blocks apart, so they are dropped at the top of a sheet.
        for (const std::string& line : block)
            if (!(sheets.back().empty() && line.empty())) sheets.back().push_back(line);
    }
    std::vector<platform::PrintedPage> pages;
    // A second pass, because "of M" needs the number of sheets, known only when all blocks are
    // placed.
    for (std::size_t n = 0; n < sheets.size(); ++n) {
        platform::PrintedPage page;
        page.lines = {title_line(r), ""};
        for (const std::string& line : heading()) page.lines.push_back(line);
        for (const std::string& line : sheets[n]) page.lines.push_back(line);
        // Fills up with empty lines so that the foot falls on the last line; room is small enough
        // that nothing is cut.
        page.lines.resize(platform::kPageLines - 1);
        const std::string foot = "Page " + std::to_string(n + 1) + " of " + std::to_string(sheets.size());
        page.lines.push_back(std::string((kWidth - foot.size()) / 2, ' ') + foot);
        pages.push_back(std::move(page));
    }
    return pages;
}

}  // namespace velmora::app::tool
