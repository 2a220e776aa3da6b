#pragma once
// The items that come due, written for people (text) or for programs
// (CSV, JSON, iCalendar).
#include <iosfwd>
#include <vector>

#include "app/tool/due_items.h"

namespace velmora::app::tool {

struct DueReport {
    DueWindow window;
    std::vector<DueItem> items;  // soonest first
    std::size_t unreadable = 0;  // special dates that are no month and day
};

// Aligned lines that fit 80 columns, a heading, and a closing line for
// the special dates skipped.
void write_due_text(const DueReport& report, std::ostream& out);
// A header row, then kind, date, days, file, record, description (CRLF).
void write_due_csv(const DueReport& report, std::ostream& out);
// An array of objects with the same members, one to a line.
void write_due_json(const DueReport& report, std::ostream& out);
// An all-day event for each item with an alarm a week before.
void write_due_calendar(const DueReport& report, std::ostream& out);
// "1 special date skipped: ..." or "".
std::string unreadable_note(std::size_t count);

}  // namespace velmora::app::tool
