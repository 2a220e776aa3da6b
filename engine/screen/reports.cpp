/*
 * Prints report items to a file or the standard printer, keeping each report's open handle, output
 * kind and page line count in a block of bytes in the data area. PRINT_ITEM opens a closed report,
 * then sends the item to the header, footer or detail routine. Each of these fills the print
 * fields inside the item's text, writes the bytes, and updates the line count only once the write
 * has succeeded. A detail that no longer fits triggers the footer and the next header first.
 * Failures travel through rt_.error_code, which the inner routines test between steps.
 */
#include "engine/screen/reports.h"

#include <algorithm>
#include <cctype>
#include <span>

#include "engine/frame/conversion_matrix.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/error_table.h"
#include "engine/frame/object_reference.h"
#include "engine/frame/operand.h"
#include "engine/screen/report_layout.h"

namespace velmora::screen {

namespace layout = report_layout;
using frame::Descriptor;
using frame::SymbolId;

namespace {

std::string trimmed(std::string_view s) {
    const auto first = s.find_first_not_of(' ');
    if (first == std::string_view::npos) return "";
    const auto last = s.find_last_not_of(' ');
    return std::string(s.substr(first, last - first + 1));
}

// Blanks at the front stay, so a '+' in a device name counts only as its very first character.
std::string without_trailing_blanks(std::string_view s) {
    const auto last = s.find_last_not_of(' ');
    return last == std::string_view::npos ? "" : std::string(s.substr(0, last + 1));
}

// The DOS names of the printer device: output to them is the standard printer.
bool names_the_printer(std::string name) {
    // One trailing colon is dropped and case is ignored, so "prn:" and "PRN" both match.
    if (!name.empty() && name.back() == ':') name.pop_back();
    for (char& c : name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return name == "PRN" || name == "LPT1" || name == "LPT2" || name == "LPT3";
}

SymbolId id_at(const Descriptor& d, int at) { return static_cast<SymbolId>(frame::get16(d.bytes + at)); }

}  // namespace

// A report structure and its run-time block.
struct Reports::Report {
    // Holds only a descriptor and a pointer into the table's data. The setters write straight
    // through, so the state outlives this object and is shared by all copies of it.
    Descriptor d;
    std::uint8_t* block = nullptr;

    SymbolId line() const { return id_at(d, layout::kLineVariable); }
    SymbolId page() const { return id_at(d, layout::kPageVariable); }
    SymbolId device() const { return id_at(d, layout::kDeviceVariable); }
    SymbolId header() const { return id_at(d, layout::kHeaderItem); }
    SymbolId footer() const { return id_at(d, layout::kFooterItem); }
    int page_length() const { return d.bytes[layout::kPageLength]; }

    // Signed, so that a stored 0xFFFF reads back as -1, the mark of a closed report.
    std::int16_t handle() const { return static_cast<std::int16_t>(frame::get16(block + layout::kHandle)); }
    void set_handle(std::int16_t h) { frame::put16(block + layout::kHandle, static_cast<std::uint16_t>(h)); }
    bool open() const { return handle() != -1; }
    int lines_on_page() const { return frame::get16(block + layout::kLinesOnPage); }
    void set_lines_on_page(int n) { frame::put16(block + layout::kLinesOnPage, static_cast<std::uint16_t>(n)); }
    // The output byte decides, not the handle, because a file may also have been given handle 4.
    bool to_printer() const { return block[layout::kOutput] == layout::kToPrinter; }
    void set_printer() {
        set_handle(layout::kPrinterHandle);
        block[layout::kOutput] = layout::kToPrinter;
    }
};

namespace {

// Marks a page header or footer as printing for as long as it lives.
class InBand {
public:
    // While the byte is 1, print_header and print_footer return at once, so neither can start
    // inside the other. The destructor clears it on early returns too.
    explicit InBand(std::uint8_t* block) : flag_(block[layout::kInBand]) { flag_ = 1; }
    ~InBand() { flag_ = 0; }
    InBand(const InBand&) = delete;
    InBand& operator=(const InBand&) = delete;

private:
    std::uint8_t& flag_;
};

std::int32_t long_of(frame::Runtime& rt, SymbolId id) { return id == frame::kNoSymbol ? 0 : frame::value_as_long(rt, id); }

// A variable left out of the report is skipped here, so callers need not test for it.
void set_long(frame::Runtime& rt, SymbolId id, std::int32_t v) {
    if (id == frame::kNoSymbol) return;
    frame::Operand source = frame::inline_long(v);
    frame::Operand target = frame::operand(rt, id, frame::Access::Write);
    frame::assign(rt, source, target);
}

std::uint16_t item_lines(const Descriptor& item) { return frame::get16(item.bytes + layout::kItemLines); }

}  // namespace

Reports::~Reports() {
    std::vector<platform::Handle> outputs;
    // The handles are gathered first, so that removing entries does not disturb the walk over the
    // table. No footers are printed here.
    for (const auto& e : open_files_.entries())
        if (e.kind == frame::OpenFileKind::Output) outputs.push_back(e.handle);
    for (platform::Handle h : outputs) {
        rt_.platform.files.close(h);
        open_files_.remove(h);
    }
}

Reports::Report Reports::report_of(SymbolId id, const char* context) {
    const Descriptor d = frame::resolve_object(rt_, id);
    if (!d || d.kind() != frame::kind::kReport) rt_.fatal(frame::error::kInvalidSymbol, context);
    // The whole block must lie inside the data before a pointer to it is taken: with 100 bytes of
    // data, a block at 92 fits and one at 93 is fatal.
    const std::uint32_t at = d.data_offset(layout::kRunTimeBlock);
    if (at + layout::kBlockSize > d.table->data.size()) rt_.fatal(frame::error::kInvalidSymbol, context);
    return Report{d, d.table->data_at(at)};
}

// --- operations

int Reports::OPEN_REPORT(SymbolId report) {
    rt_.error_code = 0;
    Report r = report_of(report, "ERROR IN OPEN_REPORT");
    open(r);
    // A nonzero result does not mean closed: after a refused file the report is open on the
    // printer. Opening an open report changes nothing and gives 0.
    return rt_.error_code;
}

int Reports::PRINT_ITEM(SymbolId id) {
    rt_.error_code = 0;
    rt_.progress();
    const Descriptor d = rt_.resolve(id);
    if (d && d.kind() == frame::kind::kReportItem) {
        const std::uint32_t end = d.data_offset(layout::kItemText) + frame::get16(d.bytes + layout::kItemLength);
        if (end > d.table->data.size()) rt_.fatal(frame::error::kInvalidSymbol, "ERROR IN PRINT_ITEM");
        // An item without a report has no header, footer or line count, and goes to the standard
        // printer.
        if (id_at(d, layout::kItemReport) == frame::kNoSymbol) {
            fill(d);
            write_printer({reinterpret_cast<const char*>(d.data_address(layout::kItemText)),
                           frame::get16(d.bytes + layout::kItemLength)});
            return rt_.error_code;
        }
        Report r = report_of(id_at(d, layout::kItemReport), "ERROR IN PRINT_ITEM");
        if (!r.open()) open(r);
        // Header and footer are recognised by the address of their declaration, not by id.
        // Printing the header item directly therefore also advances the page variable.
        if (rt_.resolve(r.header()).bytes == d.bytes) print_header(r);
        else if (rt_.resolve(r.footer()).bytes == d.bytes) print_footer(r);
        else print_detail(r, d);
        return rt_.error_code;
    }
    write_printer(frame::value_as_text(rt_, id));
    return rt_.error_code;
}

int Reports::CLOSE_REPORT(SymbolId report) {
    rt_.error_code = 0;
    Report r = report_of(report, "ERROR IN CLOSE_REPORT");
    if (!r.open()) return 0;
    // The device variable is read again now, so its present value decides: a leading '*' leaves
    // out the closing footer. The empty test must come first, as front() needs a character.
    const std::string name = device_name(r);
    if (name.empty() || name.front() != '*') print_footer(r);
    // Runs even when the footer could not be written, so the handle is still given back.
    close(r);
    return rt_.error_code;
}

// --- opening and closing

std::string Reports::device_name(const Report& r) {
    return r.device() == frame::kNoSymbol ? "" : frame::value_as_text(rt_, r.device());
}

void Reports::open(Report& r) {
    if (r.open()) return;
    // The block may still hold values from an earlier opening, and a leftover in-band mark would
    // suppress the header below.
    r.set_lines_on_page(0);
    r.block[layout::kInBand] = 0;
    if (r.device() == frame::kNoSymbol) r.set_printer();
    else open_file(r, without_trailing_blanks(device_name(r)));
    // The printer takes every byte unchanged: there is no cooked mode to leave.
    set_long(rt_, r.line(), 1);
    // Zero, because print_header adds 1 before printing: the first page is page 1. The output must
    // already be chosen, since the header is written at once.
    set_long(rt_, r.page(), 0);
    print_header(r);
}

void Reports::open_file(Report& r, std::string name) {
    // A leading '+' asks for appending: "+ log.txt" adds to log.txt.
    const bool append = !name.empty() && name.front() == '+';
    // Linux names are case-sensitive: the name stays as written, so that the
    // appending open finds the file the plain name created.
    if (append) name = trimmed(name.substr(1));
    if (names_the_printer(name)) {
        r.set_printer();
        return;
    }
    auto& fs = rt_.platform.files;
    // Refused before the file is touched, so an open data file is never emptied.
    if (open_files_.contains(fs.canonical(name))) {
        rt_.error_code = frame::error::kFileAlreadyOpen;
        r.set_printer();
        return;
    }
    platform::Handle h = platform::kNoHandle;
    // Without '+', rc starts at 1 so that just the plain open runs. With it, the appending open
    // goes first and any failure falls through to the plain one.
    int rc = append ? fs.open_destination(name, true, h) : 1;
    if (rc != 0) rc = fs.open_destination(name, false, h);
    if (rc != 0) {
        rt_.error_code = rt_.dos_failure(rc);
        r.set_printer();
        return;
    }
    const std::string canonical = fs.canonical(name);
    // The run-time block keeps a 16-bit handle.
    const bool unrecorded = h < 0 || h > 0x7FFF;
    // A handle above 32767 would read back as negative, and 65535 as -1, meaning closed. The table
    // is checked again under the canonical name taken after opening.
    if (open_files_.contains(canonical) || unrecorded) {
        fs.close(h);
        rt_.error_code = unrecorded ? platform::dos::kTooManyOpenFiles : frame::error::kFileAlreadyOpen;
        r.set_printer();
        return;
    }
    const std::string path = name.starts_with('/') ? name : fs.current_directory() + name;
    // This entry makes later opens of the same file be refused, and lets the destructor find the
    // handle.
    open_files_.add({h, path, canonical, r.d.id(), frame::OpenFileKind::Output});
    r.set_handle(static_cast<std::int16_t>(h));
    r.block[layout::kOutput] = layout::kToFile;
}

void Reports::close(Report& r) {
    // The printer's handle 4 is only a marker; closing it as a file could hit an unrelated one.
    if (!r.to_printer()) {
        const platform::Handle h = r.handle();
        const int rc = rt_.platform.files.close(h);
        if (rc != 0) rt_.error_code = rt_.dos_failure(rc);
        // The entry goes and the report counts as closed even if the close failed; only the error
        // code tells of it.
        open_files_.remove(h);
    }
    r.set_handle(-1);
    r.block[layout::kOutput] = layout::kToFile;
}

// --- printing

void Reports::fill(const Descriptor& item) {
    for (const Descriptor& f : frame::members(item, frame::get16(item.bytes + layout::kItemFieldCount))) {
        // Pieces have no source and keep whatever the program assigned to them.
        if (f.kind() != frame::kind::kStringReportItem && f.kind() != frame::kind::kPicturedReportItem) continue;
        const SymbolId source = id_at(f, layout::kFieldSource);
        if (source == frame::kNoSymbol) continue;
        frame::Operand from = frame::operand(rt_, source, frame::Access::Read);
        frame::Operand to;
        // The target is the field's own place in its table, so the assignment changes the item's
        // text in place. This must happen before the text is written.
        frame::build_descriptor_operand(rt_, f, *f.table, frame::Access::Write, to);
        frame::assign(rt_, from, to);
    }
}

bool Reports::write_printer(std::string_view bytes) {
    // The running procedure names the printout.
    if (const frame::ModuleHeader* m = rt_.module_header()) rt_.platform.printer.name_job(m->name);
    const int rc = rt_.platform.printer.write(
        std::span(reinterpret_cast<const std::uint8_t*>(bytes.data()), bytes.size()));
    if (rc != 0) rt_.error_code = rt_.dos_failure(rc);
    return rc == 0;
}

bool Reports::write(Report& r, std::string_view bytes) {
    if (r.to_printer()) return write_printer(bytes);
    std::size_t written = 0;
    int rc = rt_.platform.files.write(r.handle(), bytes.data(), bytes.size(), written);
    // A short write without an error counts as a full disk, for example 50 of 80 bytes written.
    if (rc == 0 && written < bytes.size()) rc = platform::dos::kDiskFull;
    if (rc != 0) rt_.error_code = rt_.dos_failure(rc);
    return rc == 0;
}

namespace {
// A view into the table's data, not a copy, so it shows what fill last put there.
std::string_view item_text(const Descriptor& item) {
    return {reinterpret_cast<const char*>(item.data_address(layout::kItemText)),
            frame::get16(item.bytes + layout::kItemLength)};
}
}  // namespace

void Reports::print_header(Report& r) {
    if (r.block[layout::kInBand] != 0) return;
    const InBand band(r.block);
    // Page and line are set before fill, so that the header's fields can print the new page
    // number.
    set_long(rt_, r.page(), long_of(rt_, r.page()) + 1);
    set_long(rt_, r.line(), 1);
    if (r.header() != frame::kNoSymbol) {
        const Descriptor item = rt_.resolve(r.header());
        if (!item || item.kind() != frame::kind::kReportItem) rt_.fatal(frame::error::kInvalidSymbol, "ERROR IN PRINT_ITEM");
        fill(item);
        if (!write(r, item_text(item))) return;
        // After a header of 3 lines the next line is 4. If the write fails, the variable stays at
        // 1.
        set_long(rt_, r.line(), item_lines(item) + 1);
    }
    // Header lines are not counted against the page length. This reset also happens when the
    // report has no header.
    r.set_lines_on_page(0);
}

void Reports::print_footer(Report& r) {
    if (r.block[layout::kInBand] != 0 || r.footer() == frame::kNoSymbol) return;
    const InBand band(r.block);
    const Descriptor item = rt_.resolve(r.footer());
    if (!item || item.kind() != frame::kind::kReportItem) rt_.fatal(frame::error::kInvalidSymbol, "ERROR IN PRINT_ITEM");
    const int length = r.page_length();
    const int lines = r.lines_on_page();
    // With a page length of 55 and 50 lines printed, 5 line feeds push the footer down. Without a
    // page length, or past it, there is no padding.
    const int padding = length != 0 && length >= lines ? length - lines : 0;
    // Moved before fill, so that a footer field showing the line gets the line the footer starts
    // on.
    set_long(rt_, r.line(), long_of(rt_, r.line()) + padding);
    fill(item);
    std::string bytes = "\r" + std::string(static_cast<std::size_t>(padding), '\n');
    bytes += item_text(item);
    if (!write(r, bytes)) return;
    set_long(rt_, r.line(), long_of(rt_, r.line()) + item_lines(item));
    // In the same example a 3-line footer gives 5 + 3 + 50 = 58, past the length, which tells
    // print_detail that the footer is done.
    r.set_lines_on_page(padding + item_lines(item) + lines);
}

void Reports::print_detail(Report& r, const Descriptor& item) {
    const int length = r.page_length();
    const int lines = item_lines(item);
    // With a length of 55 and 54 lines printed, a 1-line item still fits and a 2-line item breaks
    // the page. An item longer than a page is not split.
    if (length != 0 && r.lines_on_page() + lines > length) {
        // A count already past the length means no second footer, only the new header.
        if (r.lines_on_page() <= length) print_footer(r);
        if (rt_.error_code != 0) return;
        print_header(r);
        if (rt_.error_code != 0) return;
    }
    // Filled after the page break, so that page and line fields show the new page.
    fill(item);
    if (!write(r, item_text(item))) return;
    set_long(rt_, r.line(), long_of(rt_, r.line()) + lines);
    r.set_lines_on_page(r.lines_on_page() + lines);
}

}  // namespace velmora::screen
