#pragma once
// Declares report structures and their items (bands) in a descriptor table,
// so that a program states its printouts as data and gets symbol ids back.
//
//   frame::TableBuilder t(table);
//   screen::ReportBuilder reports(t);            // (t, &globals) when pictures live in the global table
//   const SymbolId list = reports.report({.line = G_LINE, .page = G_PAGE, .device = G_DEVICE, .page_length = 55});
//
//   screen::Band header;                          // columns count from 1 on every printed line
//   header.text(5, "Date").end("\n\r")
//         .text(4, "Milage").text(14, "CAR").end("\r\n\n\r");
//   reports.header(list, header);                 // an item of the report, made its page header
//
//   screen::Band detail;
//   detail.pictured(4, AUT_DATE, date_picture)     // the source's value through a picture (kind 48)
//         .end("\n\r")
//         .field(13, AUT_CAR, 6)                  // the source's value in 6 characters (kind 47)
//         .end("\r\n\n\r");
//   const SymbolId row = reports.item(list, detail);          // a detail: PRINT_ITEM(row)
//   reports.footer(list, screen::Band().end("\r\n\r\f\r"));
//
//   const SymbolId title = reports.item(kNoSymbol, band);     // a free-standing item
//
// An item's line count is the number of line feeds in its bytes unless
// Band::lines sets it. A piece (kind 27) is a place in the text without a
// source that the program assigns to itself; Band::piece hands back its id.
// Mistakes in a layout (a column left of what is already laid out, a
// picture that cannot be found) throw std::logic_error while building.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "engine/frame/descriptor_table.h"

namespace velmora::screen {

// The report structure's settings; kNoSymbol leaves a variable out (the
// device left out prints to the standard printer).
struct ReportSpec {
    frame::SymbolId line = frame::kNoSymbol;
    frame::SymbolId page = frame::kNoSymbol;
    frame::SymbolId device = frame::kNoSymbol;
    std::uint8_t page_length = 0;  // 0: no page breaks
};

// One band's bytes and print fields, laid out line by line when the
// builder declares it (a picture's width is known only then).
class Band {
public:
    // Blanks up to the column, then the text.
    Band& text(int column, std::string_view text);
    // The source's value cut or padded to `width` characters (kind 47).
    Band& field(int column, frame::SymbolId source, std::uint8_t width);
    // The source's value through a picture, as wide as the picture (kind 48).
    Band& pictured(int column, frame::SymbolId source, frame::SymbolId picture);
    // A place of `width` characters without a source; its id goes to *id once declared.
    Band& piece(int column, std::uint8_t width, frame::SymbolId* id);
    // Line-end bytes as they stand (CR, LF in either order, form feeds: a
    // footer's CR LF CR FF CR); the next text starts at column 1.
    Band& end(std::string_view line_end);
    // The item's line count, when it is not the number of line feeds.
    Band& lines(std::uint16_t count);

    enum class Step : std::uint8_t { Text, Field, PicturedField, Piece, End };
    struct Part {
        Step step = Step::Text;
        int column = 0;
        std::string text;
        frame::SymbolId source = frame::kNoSymbol;
        frame::SymbolId picture = frame::kNoSymbol;
        std::uint8_t width = 0;
        frame::SymbolId* id_out = nullptr;
    };
    const std::vector<Part>& parts() const { return parts_; }
    std::optional<std::uint16_t> line_count() const { return lines_; }

private:
    Band& add(Step step, int column, std::string_view text, frame::SymbolId source, frame::SymbolId picture,
              std::uint8_t width, frame::SymbolId* id_out);

    std::vector<Part> parts_;
    std::optional<std::uint16_t> lines_;
};

class ReportBuilder {
public:
    explicit ReportBuilder(frame::TableBuilder& table, const frame::DescriptorTable* globals = nullptr)
        : t_(table), globals_(globals) {}

    frame::SymbolId report(const ReportSpec& spec);
    // An item of the report (kNoSymbol: free-standing), its print fields after it.
    frame::SymbolId item(frame::SymbolId report, const Band& band);
    // An item of the report made its page header or footer.
    frame::SymbolId header(frame::SymbolId report, const Band& band);
    frame::SymbolId footer(frame::SymbolId report, const Band& band);

private:
    std::uint8_t picture_width(frame::SymbolId picture) const;

    frame::TableBuilder& t_;
    const frame::DescriptorTable* globals_;
};

}  // namespace velmora::screen
