#pragma once
// iCalendar (RFC 5545) output: all-day events, text escaped and lines
// folded at 75 octets, UIDs made from content.
#include <cstdint>
#include <iosfwd>
#include <string>
#include <string_view>
#include <utility>

#include "app/tool/due_dates.h"

namespace velmora::app::tool {

struct CalendarEvent {
    std::string uid;
    Day day;
    std::string summary;      // UTF-8
    std::string description;  // UTF-8, may be empty
    std::string rule;         // an RRULE value, empty for one day only
    int alarm_days_before = 0;  // 0: no alarm
};

// Content lines, folded, gathered and written to the stream in blocks;
// write() hands on what is gathered and flushes the stream.
class FoldedLines {
public:
    explicit FoldedLines(std::ostream& out) : out_(out) {}
    void add(std::string_view line);
    void write();

private:
    std::ostream& out_;
    std::string pending_;
};

class CalendarWriter {
public:
    // stamp: the DTSTAMP value every event carries, 20270101T120000Z.
    CalendarWriter(std::ostream& out, std::string stamp);
    void begin();
    void event(const CalendarEvent& e);
    void end();

private:
    void line(std::string_view text);

    FoldedLines lines_;
    std::string stamp_;
};

// TEXT escaped as a property value: backslash, ";", "," and line ends.
std::string calendar_text(std::string_view text);
// The content line folded after every 75 octets, never inside a UTF-8
// character, each line ended by CRLF.
std::string folded(std::string_view line);
// The same added to the end of out.
void append_folded(std::string_view line, std::string& out);
// A UID from the content: 32 hex digits of its hash and "@velmora".
using ContentHash = std::pair<std::uint64_t, std::uint64_t>;
ContentHash content_hash(std::string_view content);
std::string content_uid(ContentHash hash);
std::string content_uid(std::string_view content);
// The UTC time now as a DTSTAMP value.
std::string calendar_stamp_now();

}  // namespace velmora::app::tool
