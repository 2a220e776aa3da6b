/*
 * Writes a finished report in one of four forms: a table for people, CSV, JSON or a calendar. The
 * writers take the items in the order given and neither sort nor filter, so the caller sorts
 * first. Days are counted from the window's start, not from the day of writing. The table is laid
 * out by characters instead of bytes, so that accented text keeps its columns straight.
 */
#include "app/tool/due_output.h"

#include <nlohmann/json.hpp>
#include <ostream>
#include <string>

#include "app/tool/icalendar.h"
#include "app/tool/record_writers.h"

namespace velmora::app::tool {

namespace {

constexpr std::size_t kWidth = 80;
// Wide enough for "past, 3660 days", the longest text that the limit on --days allows.
constexpr int kWhenWidth = 15;
// The length of "ext. warranty ends", the longest of the kind texts.
constexpr int kWhatWidth = 18;

// Characters of UTF-8 text (each a column).
std::size_t columns(std::string_view text) {
    // UTF-8 continuation bytes have 10 as their top two bits. Skipping them counts a character of
    // several bytes once.
    std::size_t n = 0;
    for (const char c : text)
        if ((static_cast<unsigned char>(c) & 0xC0) != 0x80) ++n;
    return n;
}

// The text cut to at most width columns, "..." marking a cut.
std::string fitted(const std::string& text, std::size_t width) {
    if (columns(text) <= width) return text;
    std::string out;
    std::size_t n = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const bool starts = (static_cast<unsigned char>(text[i]) & 0xC0) != 0x80;
        // Stops only at the first byte of a character, so none is cut in half. With a width of 32,
        // 29 characters stay and the dots fill the rest. The width must be at least 3, or the
        // unsigned subtraction wraps.
        if (starts && ++n > width - 3) break;
        out += text[i];
    }
    return out + "...";
}

// Negative days lie before the window's start: -3 gives "past, 3 days" and 1 gives "in 1 day".
std::string when_text(int days) {
    if (days == 0) return "today";
    const std::string count = std::to_string(days < 0 ? -days : days) + (days == 1 || days == -1 ? " day" : " days");
    return days < 0 ? "past, " + count : "in " + count;
}

// Text already wider than the column is left whole, not cut.
std::string padded(std::string text, std::size_t width) {
    const std::size_t n = columns(text);
    if (n < width) text.append(width - n, ' ');
    return text;
}

// With 0 days the window is a single day, so a range would name the same date three times.
std::string heading(const DueWindow& w) {
    if (w.days == 0) return "Coming due on " + iso_text(w.start);
    return "Coming due from " + iso_text(w.start) + " to " + iso_text(w.last()) + ", and past since " +
           iso_text(w.first());
}

}  // namespace

std::string unreadable_note(std::size_t count) {
    if (count == 0) return "";
    return "Skipped " + std::to_string(count) + (count == 1 ? " special date that is" : " special dates that are") +
           " no month and day (such as 13/45/90).";
}

void write_due_text(const DueReport& r, std::ostream& out) {
    if (r.items.empty()) {
        out << (r.window.days == 0 ? "Nothing comes due on " + iso_text(r.window.start) + "."
                                   : "Nothing comes due from " + iso_text(r.window.start) + " to " +
                                         iso_text(r.window.last()) + ", nor since " + iso_text(r.window.first()) +
                                         ".")
            << "\n";
    } else {
        out << heading(r.window) << ":\n\n";
        // Each column includes its gap: 12 + 16 + 20 = 48, which leaves 32 of the 80 columns for
        // the description. The rows below must use the same widths.
        const std::string head = padded("Date", 12) + padded("When", kWhenWidth + 1) + padded("What", kWhatWidth + 2);
        out << head << "Which\n";
        for (const auto& item : r.items) {
            std::string line = padded(iso_text(item.day), 12) + padded(when_text(item.days_from(r.window.start)),
                                                                       kWhenWidth + 1) +
                               padded(std::string(kind_text(item.kind)), kWhatWidth + 2);
            // A record with nothing to describe it is named by file and number, so the user can
            // still find it.
            line += fitted(item.description.empty() ? item.file->label + " record " + std::to_string(item.record)
                                                    : item.description,
                           kWidth - columns(line));
            out << line << "\n";
        }
    }
    if (r.unreadable) out << "\n" << unreadable_note(r.unreadable) << "\n";
    // Flushing here lets due_items() see a failed write in the stream's state.
    out.flush();
}

void write_due_csv(const DueReport& r, std::ostream& out) {
    out << "kind,date,days,file,record,description\r\n";
    // Only the description can hold commas or quotes, so it alone goes through csv_cell().
    for (const auto& item : r.items)
        out << kind_name(item.kind) << ',' << iso_text(item.day) << ',' << item.days_from(r.window.start) << ','
            << item.file->label << ',' << item.record << ',' << csv_cell(item.description) << "\r\n";
    out.flush();
}

void write_due_json(const DueReport& r, std::ostream& out) {
    out << "[";
    bool first = true;
    for (const auto& item : r.items) {
        // The ordered type keeps the keys as listed here; the plain one would sort them. dump()
        // throws on text that is not valid UTF-8, so the description must be UTF-8.
        const nlohmann::ordered_json row = {{"kind", kind_name(item.kind)},
                                            {"date", iso_text(item.day)},
                                            {"days", item.days_from(r.window.start)},
                                            {"file", item.file->label},
                                            {"record", item.record},
                                            {"description", item.description}};
        // The comma goes before each row but the first, so none trails after the last. An empty
        // report gives "[]".
        out << (first ? "\n  " : ",\n  ") << row.dump();
        first = false;
    }
    out << (first ? "]\n" : "\n]\n");
    out.flush();
}

void write_due_calendar(const DueReport& r, std::ostream& out) {
    CalendarWriter calendar(out, calendar_stamp_now());
    calendar.begin();
    for (const auto& item : r.items) {
        CalendarEvent e;
        e.day = item.day;
        std::string what(kind_text(item.kind));
        // Works only because every kind text starts with a small ASCII letter.
        what[0] = static_cast<char>(what[0] - 'a' + 'A');
        e.summary = what + ": " + item.description;
        e.description = item.file->label + " record " + std::to_string(item.record);
        // Built from the item alone, without the days left, so the same item gives the same text
        // on whatever day the list is made. The line breaks keep neighbouring parts apart: record
        // 1 with "2x" differs from record 12 with "x".
        e.uid = content_uid(std::string(kind_name(item.kind)) + "\n" + iso_text(item.day) + "\n" + item.file->label +
                            "\n" + std::to_string(item.record) + "\n" + item.description);
        e.alarm_days_before = 7;
        calendar.event(e);
    }
    calendar.end();
}

}  // namespace velmora::app::tool
