#pragma once
#include <iosfwd>
#include <string>
#include <vector>

#include "platform/linux/line_printer.h"
#include "platform/linux/paper_size.h"

namespace velmora::platform {

// Whether this build writes PDF (it was built with cairo and libpaper).
bool pdf_built();
// Why PDF cannot be written here ("" when it can): the build has no PDF
// writer, or no monospaced font with every glyph of code page 437 is found.
std::string pdf_problem();

// Where the 66 lines of 80 columns stand on a sheet, in points from its
// top left: the font size is the largest at which they fit inside margins
// of half an inch with a box-drawing glyph as tall as a line; the columns
// are centred.
struct PdfLayout {
    PaperSize paper;
    double font_size = 0;
    double left = 0;            // column 1
    double top = 0;             // line 1's top
    double column_advance = 0;  // one column
    double line_pitch = 0;      // one line
};
PdfLayout pdf_layout(const PaperSize& paper);

struct PdfDocument {
    std::string title;  // the document's title in its properties
    PaperSize paper;
    std::vector<PrintedPage> pages;  // code page 437 text, one sheet each
};

// Writes the document to the open file, or to the stream, as PDF with the
// font embedded; "" or why it could not be written.
std::string write_pdf(int fd, const PdfDocument& document);
std::string write_pdf(std::ostream& out, const PdfDocument& document);

}  // namespace velmora::platform
