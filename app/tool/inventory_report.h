#pragma once
// The household inventory as an insurer wants it: every item with its
// maker, model, serial number, purchase date, warranty end and cost, the
// number of items and the total replacement cost.
#include <cstdint>
#include <iosfwd>
#include <optional>
#include <string>
#include <vector>

#include "app/tool/due_dates.h"
#include "engine/files/control_blocks.h"
#include "platform/linux/line_printer.h"

namespace velmora::app::tool {

struct InventoryItem {
    // Code page 437 bytes as the record holds them, without trailing blanks.
    std::string description, manufacturer, model, serial;
    std::optional<Day> purchased;
    // The later end of the warranty and the extended warranty; none when
    // neither has a date and months.
    std::optional<Day> warranty_end;
    std::int64_t cost_cents = 0;
    bool keyed = true;  // false: the record has no key entry
};

// The item of an INVENTOR record.
InventoryItem inventory_item(const files::FileDeclaration& file, const std::uint8_t* record, bool keyed);

struct InventoryReport {
    std::vector<InventoryItem> items;  // in key order, then those without a key entry
    Day printed;
    std::int64_t total_cents() const;
};

// 1234567 cents as "12,345.67" (grouped) or "12345.67".
std::string money_text(std::int64_t cents, bool grouped);

// The report as 80-column lines of code page 437: a heading, the items two
// lines each, and the count and total.
void write_inventory_text(const InventoryReport& report, std::ostream& out);
// CSV (UTF-8, CRLF): a header row, a row per item with dates written
// 2027-01-01 and plain costs, and a last row with the count and the total.
void write_inventory_csv(const InventoryReport& report, std::ostream& out);
// The sheets of the PDF: each with the title, the date printed and the
// column heading at the top and "Page N of M" at the foot.
std::vector<platform::PrintedPage> inventory_pages(const InventoryReport& report);

}  // namespace velmora::app::tool
