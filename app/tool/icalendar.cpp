/*
 * Turns events into iCalendar text: CalendarWriter composes the content lines of each event,
 * calendar_text escapes the free text in them, and FoldedLines folds each line and gathers the
 * result in blocks for the stream. The calls must come as begin, then event for each event, then
 * end, since end hands on the last block. The UID functions derive an identifier from content
 * alone, so equal content gives the same UID in every run.
 */
#include "app/tool/icalendar.h"

#include <ctime>
#include <ostream>

#include "app/version.h"

namespace velmora::app::tool {

namespace {

constexpr std::size_t kLineOctets = 75;
// Lines gathered up to this size, then handed to the stream in one write.
constexpr std::size_t kBlock = std::size_t{64} << 10;

std::string compact_date(Day day) {
    std::string iso = iso_text(day);
    // The date 2026-12-20 becomes 20261220; the fixed cuts need a year of four digits.
    return iso.substr(0, 4) + iso.substr(5, 2) + iso.substr(8, 2);
}

// FNV-1a over the bytes from a given basis.
std::uint64_t fnv1a(std::string_view bytes, std::uint64_t basis) {
    std::uint64_t h = basis;
    for (const char c : bytes) {
        // The cast keeps a byte above 127 from being sign-extended where char is signed, which
        // would change the hash.
        h ^= static_cast<unsigned char>(c);
        h *= 0x100000001b3ULL;
    }
    return h;
}

}  // namespace

std::string calendar_text(std::string_view text) {
    std::string out;
    for (const char c : text) {
        if (c == '\\' || c == ';' || c == ',') out += '\\';
        // A carriage return is dropped, so that a CRLF in the text becomes one escaped line end.
        if (c == '\n') out += "\\n";
        else if (c != '\r') out += c;
    }
    return out;
}

void append_folded(std::string_view line, std::string& out) {
    // A character's length comes from its lead byte: only a last one cut
    // short, 3 bytes at most, can make a line of 75 octets seem longer.
    if (line.size() + 3 <= kLineOctets) {
        out.append(line);
        out += "\r\n";
        return;
    }
    std::size_t in_line = 0, from = 0;  // from: the first byte not yet added
    for (std::size_t i = 0; i < line.size();) {
        std::size_t n = 1;
        const auto lead = static_cast<unsigned char>(line[i]);
        if (lead >= 0xF0) n = 4;
        else if (lead >= 0xE0) n = 3;
        else if (lead >= 0xC0) n = 2;
        // With 74 octets on the line a two-byte character would make 76, so it moves to the next
        // line, which then holds 1 + 2 = 3 octets.
        if (in_line + n > kLineOctets) {
            out.append(line.substr(from, i - from));
            out += "\r\n ";
            from = i;
            in_line = 1;  // the blank that starts a continuation counts
        }
        in_line += n;
        i += n;
    }
    out.append(line.substr(from));
    out += "\r\n";
}

std::string folded(std::string_view line) {
    std::string out;
    append_folded(line, out);
    return out;
}

ContentHash content_hash(std::string_view content) {
    // The same bytes hashed from two bases fill the two halves of the UID.
    return {fnv1a(content, 0xcbf29ce484222325ULL), fnv1a(content, 0x84222325cbf29ce4ULL)};
}

std::string content_uid(ContentHash hash) {
    static constexpr char kHex[] = "0123456789abcdef";
    std::string uid(32, '0');
    for (int i = 0; i < 16; ++i) {
        // Digits are set from the right: for first = 0x2a, i = 0 puts a at place 15 and i = 1 puts
        // 2 at place 14.
        uid[static_cast<std::size_t>(15 - i)] = kHex[(hash.first >> (4 * i)) & 15];
        uid[static_cast<std::size_t>(31 - i)] = kHex[(hash.second >> (4 * i)) & 15];
    }
    return uid + "@velmora";
}

std::string content_uid(std::string_view content) { return content_uid(content_hash(content)); }

std::string calendar_stamp_now() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    char text[24];
    std::strftime(text, sizeof text, "%Y%m%dT%H%M%SZ", &utc);
    return text;
}

CalendarWriter::CalendarWriter(std::ostream& out, std::string stamp) : lines_(out), stamp_(std::move(stamp)) {}

void CalendarWriter::line(std::string_view text) { lines_.add(text); }

void CalendarWriter::begin() {
    line("BEGIN:VCALENDAR");
    line("VERSION:2.0");
    line("PRODID:-//Household VELMORA//velmora-tool " + std::string(kVersion) + "//EN");
    line("CALSCALE:GREGORIAN");
}

void CalendarWriter::event(const CalendarEvent& e) {
    line("BEGIN:VEVENT");
    line("UID:" + e.uid);
    line("DTSTAMP:" + stamp_);
    line("DTSTART;VALUE=DATE:" + compact_date(e.day));
    // DTEND is exclusive: an event on 2026-12-31 ends on 20270101.
    line("DTEND;VALUE=DATE:" + compact_date(e.day + std::chrono::days{1}));
    // The rule goes in unescaped, because semicolons separate its parts.
    if (!e.rule.empty()) line("RRULE:" + e.rule);
    line("SUMMARY:" + calendar_text(e.summary));
    if (!e.description.empty()) line("DESCRIPTION:" + calendar_text(e.description));
    line("TRANSP:TRANSPARENT");
    if (e.alarm_days_before > 0) {
        line("BEGIN:VALARM");
        line("ACTION:DISPLAY");
        line("DESCRIPTION:" + calendar_text(e.summary));
        line("TRIGGER:-P" + std::to_string(e.alarm_days_before) + "D");
        line("END:VALARM");
    }
    line("END:VEVENT");
}

void CalendarWriter::end() {
    line("END:VCALENDAR");
    // FoldedLines does not write on destruction, so without this the last lines would be lost.
    lines_.write();
}

void FoldedLines::add(std::string_view line) {
    append_folded(line, pending_);
    if (pending_.size() >= kBlock) write();
}

void FoldedLines::write() {
    out_.write(pending_.data(), static_cast<std::streamsize>(pending_.size()));
    out_.flush();
    pending_.clear();
}

}  // namespace velmora::app::tool
