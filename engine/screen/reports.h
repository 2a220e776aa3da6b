#pragma once
#include <cstdint>
#include <string>
#include <string_view>

#include "engine/frame/open_files.h"
#include "engine/frame/runtime.h"

namespace velmora::screen {

// Report structures at run time: opening the output (a file or the standard
// printer), filling and writing items, page headers and footers, and the
// line and page variables. Each operation clears the error code and leaves
// its outcome there: a failing write, an output that fell back to the
// standard printer.
class Reports {
public:
    Reports(frame::Runtime& rt, frame::OpenFileTable& open_files) : rt_(rt), open_files_(open_files) {}
    // Closes the files of reports still open (the end of the run).
    ~Reports();
    Reports(const Reports&) = delete;
    Reports& operator=(const Reports&) = delete;

    int OPEN_REPORT(frame::SymbolId report);
    // A report's item; a closed report is opened first. Anything else is
    // written to the standard printer as its text.
    int PRINT_ITEM(frame::SymbolId item);
    int CLOSE_REPORT(frame::SymbolId report);

private:
    struct Report;
    Report report_of(frame::SymbolId id, const char* context);
    void open(Report& r);
    void close(Report& r);
    void print_header(Report& r);
    void print_footer(Report& r);
    void print_detail(Report& r, const frame::Descriptor& item);
    void fill(const frame::Descriptor& item);
    bool write(Report& r, std::string_view bytes);
    bool write_printer(std::string_view bytes);
    std::string device_name(const Report& r);
    void open_file(Report& r, std::string name);

    frame::Runtime& rt_;
    frame::OpenFileTable& open_files_;
};

}  // namespace velmora::screen
