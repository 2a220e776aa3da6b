// due: what comes due in a window of days around today, from the records
// of the inventory, the subscriptions, the cards and the special dates.
#include <algorithm>
#include <ostream>

#include "app/dictionary/household_files.h"
#include "app/tool/due_output.h"
#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "engine/frame/error_table.h"

namespace velmora::app::tool {

namespace {

constexpr int kMostDays = 3660;  // ten years each way
constexpr int kRecordNotAvailable = 33;

// The window's start has no default here: due_items() fills in today() unless from_given says that
// --from set it.
struct DueOptions {
    DueWindow window;
    bool from_given = false;
    std::string format = "text";
    std::vector<DueKind> kinds = {DueKind::Warranty, DueKind::ExtendedWarranty, DueKind::Renewal, DueKind::Card,
                                  DueKind::Date};
};

// Splits the list at its commas. A repeated kind is kept once, so "card,date,card" gives Card and
// Date. An empty name matches no kind, so an empty list or a trailing comma is refused like a
// misspelling.
bool read_kinds(const Invocation& call, const std::string& list, std::vector<DueKind>& kinds) {
    kinds.clear();
    std::size_t start = 0;
    for (;;) {
        const std::size_t comma = list.find(',', start);
        // Without a further comma the length is npos, which substr() takes as the rest of the
        // text.
        const std::string name = list.substr(start, comma == std::string::npos ? comma : comma - start);
        const auto kind = kind_from_name(name);
        if (!kind) {
            call.complain("--kinds takes warranty, extended-warranty, renewal, card and date, not '" + name + "'");
            return false;
        }
        if (std::find(kinds.begin(), kinds.end(), *kind) == kinds.end()) kinds.push_back(*kind);
        if (comma == std::string::npos) return true;
        start = comma + 1;
    }
}

// The options' values; false, having complained, when one is not understood.
bool read_options(const Invocation& call, DueOptions& o) {
    if (call.options.has("days")) {
        const std::string value = call.options.value("days");
        // Five digits at most, and no sign, keep std::stoi() from throwing: the largest value it
        // can meet is 99999.
        const bool digits = !value.empty() && value.size() <= 5 &&
                            value.find_first_not_of("0123456789") == std::string::npos;
        if (!digits || std::stoi(value) > kMostDays) {
            call.complain("--days takes a number of days from 0 to " + std::to_string(kMostDays) + ", not '" + value +
                          "'");
            return false;
        }
        o.window.days = std::stoi(value);
    }
    if (call.options.has("from")) {
        const std::string value = call.options.value("from");
        const auto day = parse_iso_day(value);
        if (!day) {
            call.complain("--from takes a date written 2027-01-31, not '" + value + "'");
            return false;
        }
        o.window.start = *day;
        o.from_given = true;
    }
    o.format = call.options.value("format", "text");
    // Without --kinds the list keeps its default of all five kinds.
    return !call.options.has("kinds") || read_kinds(call, call.options.value("kinds"), o.kinds);
}

// NEXT ends the reading loop with an error code even when nothing is wrong; these two codes mean
// that the records ran out.
bool is_normal_end(int code) { return code == frame::error::kEndOfFile || code == kRecordNotAvailable; }

// The items of one file, read in record order; "" or why it cannot be read.
std::string scan(ToolSession& s, const files::FileDeclaration& f, DueFinder& finder, std::vector<DueItem>& items) {
    if (!s.files().exists(f.disk_name)) return "";  // velmora makes it empty at its start
    if (std::string problem = s.open_for_reading(f, ToolSession::Keys::Leave); !problem.empty()) return problem;
    const FileSymbols& sym = s.symbols(f);
    // One pointer serves the whole loop: NEXT brings in a record, and the finder must take what it
    // needs before the next call.
    const std::uint8_t* record = s.record(f);
    int end = 0;
    std::string error;
    const bool ran = s.run(f, [&] {
        auto& files = s.engine().files;
        files.SET(sym.file);
        while (files.NEXT(sym.file) == 0) {
            files.POINTER(sym.file);  // pushes the record number, as for a procedure
            finder.record(static_cast<std::uint32_t>(s.engine().rt.pop_long()), record, items);
        }
        // The code that ended the loop is saved before CLOSE, which runs through the same engine
        // and could set another.
        end = s.engine().rt.error_code;
        files.CLOSE(sym.file);
    }, error);
    // A run that was broken off left no end code to judge, so its own error text comes first.
    if (!ran) return error;
    return is_normal_end(end) ? "" : s.error_text(f, end);
}

}  // namespace

// Gathers the items of all files before anything is written, so a file that cannot be read ends
// the command with no partial list on the output.
int due_items(const Invocation& call) {
    DueOptions o;
    if (!read_options(call, o)) return kExitUsage;
    // The start must be settled before the report and the finders copy the window.
    if (!o.from_given) o.window.start = today();
    DueReport report{o.window, {}, 0};
    ToolSession s(call.directory, Access::Read);
    for (const auto& f : household_files()) {
        DueFinder finder(f, o.window, o.kinds);
        // Files that hold none of the kinds asked for are never opened.
        if (!finder.concerned()) continue;
        if (const std::string problem = scan(s, f, finder, report.items); !problem.empty()) {
            call.complain(f.label + ": " + problem);
            return kExitFailed;
        }
        report.unreadable += finder.unreadable();
    }
    // The files are read one after another, so only this sort puts their items into one order of
    // days.
    std::sort(report.items.begin(), report.items.end(), sooner);
    if (o.format == "text") write_due_text(report, call.io.out);
    else if (o.format == "csv") write_due_csv(report, call.io.out);
    else if (o.format == "json") write_due_json(report, call.io.out);
    else write_due_calendar(report, call.io.out);
    // The text writer puts this note in the list itself; for the other formats it goes to the
    // error stream, so that the output stays plain data.
    if (o.format != "text" && report.unreadable) call.io.err << "velmora-tool: " << unreadable_note(report.unreadable) << "\n";
    // Tested after the writing, since a full disk may show only when buffered text is flushed.
    if (!call.io.out) {
        call.complain("the list could not be written whole (disk full, or the reader went away)");
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace velmora::app::tool
