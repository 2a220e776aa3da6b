// report: the household inventory for an insurer, as text, CSV or PDF.
#include <fstream>
#include <iostream>
#include <ostream>

#include "app/tool/inventory_report.h"
#include "app/tool/key_order_reader.h"
#include "app/tool/tool_commands.h"
#include "app/tool/tool_session.h"
#include "platform/linux/directories.h"
#include "platform/linux/paper_size.h"
#include "platform/linux/pdf_pages.h"

namespace velmora::app::tool {

namespace {

struct ReportOptions {
    const files::FileDeclaration* file = nullptr;
    std::string format = "text";
    std::string output;  // "": standard output
};

// The command line; false, having complained, when it is not understood.
bool read_options(const Invocation& call, ReportOptions& o) {
    o.file = call.file(call.args[0]);
    if (!o.file) return false;
    if (o.file->label != "INVENTOR") {
        call.complain("report makes the household inventory only: velmora-tool report INVENTOR");
        return false;
    }
    o.format = call.options.value("format", "text");
    o.output = call.options.value("output");
    return true;
}

// Writes the report in its format; "" or why it could not be written.
std::string write_report(const InventoryReport& report, const std::string& format, std::ostream& out) {
    // The last branch takes every format but text and csv, so it relies on the option table's
    // choices having been checked before.
    if (format == "text") write_inventory_text(report, out);
    else if (format == "csv") write_inventory_csv(report, out);
    else if (const std::string failure = platform::write_pdf(
                 out, {"Household inventory", platform::system_paper(), inventory_pages(report)});
             !failure.empty())
        return failure;
    // Flushed before the test, so that a failure to hand over the last buffered bytes shows too. A
    // stream's failure state persists, so this one test also covers the earlier writes.
    out.flush();
    return out ? "" : "it could not be written whole (disk full, or the reader went away)";
}

}  // namespace

// Options and PDF conditions are checked before any record is read. The records are then all
// gathered in memory before output starts, so a failed reading leaves no partial report.
int report_inventory(const Invocation& call) {
    ReportOptions o;
    if (!read_options(call, o)) return kExitUsage;
    if (o.format == "pdf") {
        if (const std::string problem = platform::pdf_problem(); !problem.empty()) {
            call.complain("no PDF: " + problem);
            return kExitFailed;
        }
        // The terminal matters only when the PDF would really go to the process's standard output,
        // hence the comparison of addresses: a caller may have put another stream in its place.
        if (o.output.empty() && &call.io.out == &std::cout && platform::standard_output_is_terminal()) {
            call.complain("a PDF is not for the terminal: give -o FILE, or send it on (| lp)");
            return kExitFailed;
        }
    }
    const files::FileDeclaration& f = *o.file;
    InventoryReport report;
    report.printed = today();
    ToolSession s(call.directory, Access::Read);
    if (std::string problem = s.open_for_reading(f); !problem.empty()) {
        call.complain(f.label + ": " + problem);
        return kExitFailed;
    }
    // False asks for key order first; records which that order did not reach follow, and the flag
    // passed with each lets its item tell the two apart.
    const RecordsRead read = read_records(s, f, false, [&](const std::uint8_t* record, bool keyed) {
        report.items.push_back(inventory_item(f, record, keyed));
    });
    // Items gathered before the problem are dropped, as a total over part of the records would
    // mislead. Faults of the key file alone do not stop the report.
    if (!read.problem.empty()) {
        call.complain(f.label + ": " + read.problem);
        return kExitFailed;
    }
    // Every item is in the report all the same, and in its total.
    if (read.missing != 0 || read.twice != 0) complain_of_key_file(call, f, read, "listed");
    if (o.output.empty()) {
        if (const std::string failure = write_report(report, o.format, call.io.out); !failure.empty()) {
            call.complain("the report: " + failure);
            return kExitFailed;
        }
        return kExitOk;
    }
    // Written beside the file and put in its place when whole.
    const std::string part = o.output + ".part";
    // With -o list.pdf the bytes go to list.pdf.part, emptied first if it is left from before. An
    // existing list.pdf stays as it was until the rename.
    std::ofstream file(part, std::ios::binary | std::ios::trunc);
    std::string failure = file ? write_report(report, o.format, file) : "cannot be written";
    // Closed before the rename or the removal, so neither acts on a file still open here.
    file.close();
    if (failure.empty())
        if (const std::string why = platform::rename_path(part, o.output); !why.empty())
            failure = "cannot be written: " + why;
    // Reached by a failed opening, writing or rename alike; the partial file is removed so that it
    // does not stay beside the output.
    if (!failure.empty()) {
        platform::remove_path(part);
        call.complain(o.output + ": " + failure);
        return kExitFailed;
    }
    return kExitOk;
}

}  // namespace velmora::app::tool
