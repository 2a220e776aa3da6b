/*
 * Turns a band, described as a chain of parts, into report entries of a descriptor table. A band
 * only collects its parts; item() later lays them out as one run of text with blanks where fields
 * go, stores it, and adds an entry for the item and one for each field that points into that text.
 * report() must come first, because items carry its id and header() and footer() patch theirs into
 * its entry. Layout mistakes throw std::logic_error.
 */
#include "engine/screen/report_builder.h"

#include <algorithm>
#include <stdexcept>

#include "engine/frame/declaration_kinds.h"
#include "engine/screen/report_layout.h"

namespace velmora::screen {

namespace layout = report_layout;
using frame::SymbolId;

// Parts are kept in the order of the calls, which is also the order of layout. id_out is only
// remembered here and is written by item(), so it must still be valid then.
Band& Band::add(Step step, int column, std::string_view text, SymbolId source, SymbolId picture,
                std::uint8_t width, SymbolId* id_out) {
    Part p;
    p.step = step;
    p.column = column;
    p.text = text;
    p.source = source;
    p.picture = picture;
    p.width = width;
    p.id_out = id_out;
    parts_.push_back(std::move(p));
    return *this;
}

Band& Band::text(int column, std::string_view text) {
    return add(Step::Text, column, text, frame::kNoSymbol, frame::kNoSymbol, 0, nullptr);
}

Band& Band::field(int column, SymbolId source, std::uint8_t width) {
    return add(Step::Field, column, "", source, frame::kNoSymbol, width, nullptr);
}

Band& Band::pictured(int column, SymbolId source, SymbolId picture) {
    return add(Step::PicturedField, column, "", source, picture, 0, nullptr);
}

// A stretch of blanks that gets a symbol of its own, handed back through id once the band is laid
// out.
Band& Band::piece(int column, std::uint8_t width, SymbolId* id) {
    return add(Step::Piece, column, "", frame::kNoSymbol, frame::kNoSymbol, width, id);
}

// The given text is what ends the line, and columns count from 1 again after it.
Band& Band::end(std::string_view line_end) {
    return add(Step::End, 0, line_end, frame::kNoSymbol, frame::kNoSymbol, 0, nullptr);
}

// Overrides the line count that item() otherwise takes from the newlines in the text.
Band& Band::lines(std::uint16_t count) {
    lines_ = count;
    return *this;
}

namespace {

// Holds an offset from the start of the band's text and points at a part of the band, which must
// not change while item() runs.
struct PlacedField {
    std::uint32_t at = 0;
    const Band::Part* part = nullptr;
};

struct Layout {
    std::string bytes;
    std::vector<PlacedField> fields;
};

}  // namespace

// A picture's width stands in the byte after its kind. The id tells whether to look in this
// builder's own table or in the global one.
std::uint8_t ReportBuilder::picture_width(SymbolId picture) const {
    const frame::DescriptorTable* table = nullptr;
    if (frame::is_global(picture) == t_.table().global) table = &t_.table();
    else if (frame::is_global(picture) && globals_ != nullptr) table = globals_;
    // Both the kind and the width byte must lie within the table, hence the 2: in a table of 10
    // bytes the last offset accepted is 8.
    const std::uint16_t at = frame::id_offset(picture);
    if (table == nullptr || at + 2u > table->entries.size() || table->entries[at] != frame::kind::kPicture)
        throw std::logic_error("report band: the picture of a field cannot be found");
    return table->entries[at + 1u];
}

SymbolId ReportBuilder::report(const ReportSpec& spec) {
    std::vector<std::uint8_t> e{frame::kind::kReport};
    frame::ByteWriter w{e};
    w.u16(static_cast<std::uint16_t>(spec.line));
    w.u16(static_cast<std::uint16_t>(spec.page));
    w.u16(static_cast<std::uint16_t>(spec.device));
    w.u8(spec.page_length);
    w.u16(static_cast<std::uint16_t>(frame::kNoSymbol));
    w.u16(static_cast<std::uint16_t>(frame::kNoSymbol));
    // The block starts as zeros except for its handle, which is set to 0xFFFF. It is stored before
    // the entry is added, as the entry carries its offset.
    std::vector<std::uint8_t> block(layout::kBlockSize, 0);
    frame::put16(block.data() + layout::kHandle, 0xFFFF);
    w.offset24(t_.data(block));
    return t_.add(e);
}

// Works in two steps: the parts are first laid out in memory, so a bad column or width throws
// before anything is added to the table; then the text, the item and the fields are stored.
SymbolId ReportBuilder::item(SymbolId report, const Band& band) {
    Layout out;
    int column = 1;
    // Fills the gap with blanks up to a 1-based column. After "Name" at column 1 the next free
    // column is 5, so asking for 10 adds five blanks, while asking for 3 throws.
    auto move_to = [&](int wanted) {
        if (wanted < column) throw std::logic_error("report band: column " + std::to_string(wanted) +
                                                    " lies left of what is laid out (column " +
                                                    std::to_string(column) + ")");
        out.bytes.append(static_cast<std::size_t>(wanted - column), ' ');
        column = wanted;
    };
    for (const Band::Part& part : band.parts()) {
        switch (part.step) {
            case Band::Step::Text:
                move_to(part.column);
                out.bytes += part.text;
                column += static_cast<int>(part.text.size());
                break;
            case Band::Step::End:
                out.bytes += part.text;
                column = 1;
                break;
            case Band::Step::Field:
            case Band::Step::PicturedField:
            case Band::Step::Piece: {
                move_to(part.column);
                const std::uint8_t width =
                    part.step == Band::Step::PicturedField ? picture_width(part.picture) : part.width;
                // The offset is noted before the blanks are added, so it points at the field's
                // first character.
                out.fields.push_back({static_cast<std::uint32_t>(out.bytes.size()), &part});
                out.bytes.append(width, ' ');
                column += width;
                break;
            }
        }
    }
    // Checked here because the length is written as 16 bits below and would be cut off.
    if (out.bytes.size() > 0xFFFF) throw std::logic_error("report band: longer than 65535 bytes");
    const auto lines = band.line_count().value_or(
        static_cast<std::uint16_t>(std::count(out.bytes.begin(), out.bytes.end(), '\n')));

    // Stored first, since the item and its fields all hold offsets based on this one.
    const std::uint32_t text = t_.data(std::vector<std::uint8_t>(out.bytes.begin(), out.bytes.end()));
    std::vector<std::uint8_t> e{frame::kind::kReportItem};
    frame::ByteWriter w{e};
    w.offset24(text);
    w.u16(static_cast<std::uint16_t>(report));
    w.u16(lines);
    w.u16(static_cast<std::uint16_t>(out.fields.size()));
    w.u16(static_cast<std::uint16_t>(out.bytes.size()));
    const SymbolId id = t_.add(e);

    // Field entries are added right after the item, in the order of layout, and their number is
    // already in the item's entry.
    for (const PlacedField& f : out.fields) {
        const Band::Part& part = *f.part;
        std::vector<std::uint8_t> fe;
        frame::ByteWriter fw{fe};
        switch (part.step) {
            case Band::Step::Field:
                fw.u8(frame::kind::kStringReportItem);
                fw.offset24(text + f.at);
                fw.u16(static_cast<std::uint16_t>(part.source));
                fw.u8(part.width);
                break;
            case Band::Step::PicturedField:
                fw.u8(frame::kind::kPicturedReportItem);
                fw.offset24(text + f.at);
                fw.u16(static_cast<std::uint16_t>(part.source));
                fw.u16(static_cast<std::uint16_t>(part.picture));
                break;
            // Pieces are the only other parts recorded as fields; each becomes a string variable
            // whose place is inside the band's text.
            default:
                fw.u8(frame::kind::kStringVariable);
                fw.offset24(text + f.at);
                fw.u8(part.width);
                break;
        }
        const SymbolId field = t_.add(fe);
        // Only pieces pass a pointer, so other fields' ids are not handed out.
        if (part.id_out != nullptr) *part.id_out = field;
    }
    return id;
}

// Adds the band as an item, then writes its id into the report's entry. A second call adds another
// item and replaces the id.
SymbolId ReportBuilder::header(SymbolId report, const Band& band) {
    const SymbolId id = item(report, band);
    t_.patch16(report, layout::kHeaderItem, static_cast<std::uint16_t>(id));
    return id;
}

// Works as header() does, with the footer's own place in the report's entry.
SymbolId ReportBuilder::footer(SymbolId report, const Band& band) {
    const SymbolId id = item(report, band);
    t_.patch16(report, layout::kFooterItem, static_cast<std::uint16_t>(id));
    return id;
}

}  // namespace velmora::screen
