/*
 * Turns calls that describe a screen into byte records in a descriptor table. header() opens a
 * structure, the element methods append records that start with the bytes from prefix(), and end()
 * writes the element count back into the header. Elements must follow the header without other
 * symbols in between, so next_ tracks the id expected next and prefix() throws when it differs.
 * Input fields are numbered as they are added, and an open repeat group uses these numbers to
 * record which fields it holds.
 */
#include "engine/screen/screen_builder.h"

#include <stdexcept>

namespace velmora::screen {

namespace e = element;

namespace {

// Keeps the low eight bits, so callers must stay within 0 to 255: 256 would be stored as 0.
std::uint8_t byte_of(int v) { return static_cast<std::uint8_t>(v); }

// Corner, horizontal, vertical and junction characters of the two line styles.
struct LineChars {
    char top_left, top_right, bottom_left, bottom_right, horizontal, vertical;
};
constexpr LineChars kSingle{'\xDA', '\xBF', '\xC0', '\xD9', '\xC4', '\xB3'};
constexpr LineChars kDouble{'\xC9', '\xBB', '\xC8', '\xBC', '\xCD', '\xBA'};
const LineChars& chars(Line l) { return l == Line::Double ? kDouble : kSingle; }

// The ends of a divider line: frame line style x divider line style.
std::pair<char, char> divider_ends(Line frame_line, Line line) {
    if (frame_line == Line::Double) return line == Line::Double ? std::pair{'\xCC', '\xB9'} : std::pair{'\xC7', '\xB6'};
    return line == Line::Double ? std::pair{'\xC6', '\xB5'} : std::pair{'\xC3', '\xB4'};
}

}  // namespace

// Writes a run as 0xFF, the character and the count. A run of 3 would gain nothing from that, so
// runs are coded from 4 up. The byte 0xFF is coded even when single, because it would otherwise
// read as a marker.
std::vector<std::uint8_t> run_length_encode(std::string_view text) {
    std::vector<std::uint8_t> out;
    for (std::size_t i = 0; i < text.size();) {
        const auto c = static_cast<std::uint8_t>(text[i]);
        // The count must fit one byte, so a long run is split: 300 dashes become a run of 255 and
        // one of 45, six bytes in all.
        std::size_t n = 1;
        while (i + n < text.size() && static_cast<std::uint8_t>(text[i + n]) == c && n < 255) ++n;
        if (n >= 4 || c == 0xFF) {
            out.insert(out.end(), {0xFF, c, static_cast<std::uint8_t>(n)});
        } else {
            out.insert(out.end(), n, c);
        }
        i += n;
    }
    return out;
}

// Undoes run_length_encode(). A 0xFF with fewer than two bytes after it cannot start a run and is
// copied as it is, which also keeps the reads within count.
std::string run_length_expand(const std::uint8_t* bytes, std::size_t count) {
    std::string out;
    for (std::size_t i = 0; i < count; ++i) {
        if (bytes[i] == 0xFF && i + 2 < count) {
            out.append(bytes[i + 2], static_cast<char>(bytes[i + 1]));
            // Skips the character and the count; the loop's own step passes the marker.
            i += 2;
        } else {
            out.push_back(static_cast<char>(bytes[i]));
        }
    }
    return out;
}

// --- header

SymbolId ScreenBuilder::header(int height, int width, const ScreenSpec& spec) {
    // One structure at a time: the counters below belong to the open one and would be lost.
    if (header_ != frame::kNoSymbol) throw std::logic_error("screen builder: end() the previous structure first");
    std::vector<std::uint8_t> h{e::kHeader};
    frame::ByteWriter w{h};
    w.u16(static_cast<std::uint16_t>(spec.look.flags | spec.header_flags));
    w.u8(spec.look.colour);
    w.u8(0);
    w.u8(byte_of(height));
    w.u8(byte_of(width));
    w.u16(static_cast<std::uint16_t>(spec.row));
    w.u16(static_cast<std::uint16_t>(spec.column));
    w.u16(static_cast<std::uint16_t>(spec.help));
    w.u8(spec.border);
    // The number of elements is not known yet; end() patches it in.
    w.u16(0);
    header_ = t_.add(h);
    // From here on only add() may move the table's next id, or prefix() will throw.
    next_ = t_.next_id();
    count_ = 0;
    field_count_ = 0;
    return header_;
}

// Height and width 0 stand for the full screen.
SymbolId ScreenBuilder::full_screen(const ScreenSpec& spec) { return header(0, 0, spec); }

SymbolId ScreenBuilder::window(int height, int width, const ScreenSpec& spec) {
    return header(height, width, spec);
}

SymbolId ScreenBuilder::end() {
    // A group still open is closed first, while its counters are valid.
    if (group_ != frame::kNoSymbol) end_group();
    const SymbolId h = header_;
    if (h == frame::kNoSymbol) throw std::logic_error("screen builder: no structure begun");
    // The count takes in every element added, repeat groups and their members included.
    t_.patch16(h, e::header::kCount, count_);
    header_ = frame::kNoSymbol;
    return h;
}

// --- common parts

std::vector<std::uint8_t> ScreenBuilder::prefix(std::uint8_t kind, int row, int column, Look look,
                                                std::uint16_t extra_flags) {
    // Both checks come before anything is stored, so a misplaced call throws without leaving a
    // record behind.
    if (header_ == frame::kNoSymbol) throw std::logic_error("screen builder: element outside a structure");
    if (t_.next_id() != next_)
        throw std::logic_error("screen builder: declare variables and pictures before the screen, not between its elements");
    std::vector<std::uint8_t> p{kind};
    frame::ByteWriter w{p};
    w.u16(static_cast<std::uint16_t>(look.flags | extra_flags));
    w.u8(look.colour);
    w.u8(0);
    w.u8(byte_of(row));
    w.u8(byte_of(column));
    // Ties the element to the open repeat group; outside a group this is kNoSymbol.
    w.u16(static_cast<std::uint16_t>(group_));
    return p;
}

// Extends the nine bytes of prefix() by ten, so whatever a kind of field adds of its own starts at
// byte 19. The field's options are merged into the same flag word as its look.
std::vector<std::uint8_t> ScreenBuilder::input_prefix(std::uint8_t kind, int row, int column, const FieldSpec& s) {
    std::vector<std::uint8_t> p = prefix(kind, row, column, s.look, s.options);
    frame::ByteWriter w{p};
    w.u8(s.selected);
    w.u8(0);
    w.u16(static_cast<std::uint16_t>(s.help));
    w.u16(static_cast<std::uint16_t>(s.picture));
    w.u16(static_cast<std::uint16_t>(s.back));
    w.u16(static_cast<std::uint16_t>(s.use));
    return p;
}

SymbolId ScreenBuilder::add(const std::vector<std::uint8_t>& bytes) {
    // Each element passes through here, so the count for the header, the group's member count and
    // the expected id stay in step with the table.
    ++count_;
    if (group_ != frame::kNoSymbol) ++group_members_;
    const SymbolId id = t_.add(bytes);
    next_ = t_.next_id();
    return id;
}

SymbolId ScreenBuilder::add_input(const std::vector<std::uint8_t>& bytes) {
    // Raised before it is used, so fields count from 1 and 0 can mean that the group has no field
    // yet.
    ++field_count_;
    if (group_ != frame::kNoSymbol && group_first_field_ == 0) group_first_field_ = field_count_;
    return add(bytes);
}

SymbolId ScreenBuilder::text_element(int row, int column, const std::vector<std::uint8_t>& bytes, Look look,
                                     bool encoded) {
    // The limit applies to the stored bytes, since the length has one byte. Encoded text can be
    // far longer on the screen: 78 equal characters take 3 bytes.
    if (bytes.size() > 255) throw std::length_error("screen builder: text longer than 255 bytes");
    std::vector<std::uint8_t> el =
        prefix(e::kText, row, column, look, static_cast<std::uint16_t>(e::flag::kHasText | (encoded ? e::flag::kRunLength : 0)));
    // The record holds only the length and a 24-bit offset; the characters themselves go to the
    // table's data area.
    frame::ByteWriter w{el};
    w.u8(static_cast<std::uint8_t>(bytes.size()));
    w.offset24(t_.data(bytes));
    return add(el);
}

// --- drawn elements

SymbolId ScreenBuilder::paint(int row, int column, int height, int width, Look look) {
    std::vector<std::uint8_t> el = prefix(e::kPaintArea, row, column, look);
    el.push_back(byte_of(height));
    el.push_back(byte_of(width));
    return add(el);
}

SymbolId ScreenBuilder::label(int row, int column, std::string_view text, Look look) {
    return text_element(row, column, std::vector<std::uint8_t>(text.begin(), text.end()), look, false);
}

SymbolId ScreenBuilder::encoded_text(int row, int column, std::string_view text, Look look) {
    return text_element(row, column, run_length_encode(text), look, true);
}

// Adds one text element per row and returns the id of the top one: a height of 5 gives the top,
// three sides and the bottom. A width of 2 or less leaves only the corners.
SymbolId ScreenBuilder::frame(int row, int column, int height, int width, Look look, Line l) {
    const LineChars& c = chars(l);
    const auto inner = static_cast<std::size_t>(width > 2 ? width - 2 : 0);
    const SymbolId top = encoded_text(row, column, c.top_left + std::string(inner, c.horizontal) + c.top_right, look);
    // The inside of a side row is a run of zero bytes, which encodes well: at width 20 the 18
    // zeros take 3 bytes and the row 5.
    const std::string side = c.vertical + std::string(inner, '\0') + c.vertical;
    for (int r = row + 1; r < row + height - 1; ++r) encoded_text(r, column, side, look);
    encoded_text(row + height - 1, column, c.bottom_left + std::string(inner, c.horizontal) + c.bottom_right, look);
    return top;
}

// frame_line is the style of the frame the divider meets and must match the one given to frame(),
// or the junctions will not join its sides.
SymbolId ScreenBuilder::divider(int row, int column, int width, Look look, Line frame_line, Line l) {
    const auto [left, right] = divider_ends(frame_line, l);
    const auto inner = static_cast<std::size_t>(width > 2 ? width - 2 : 0);
    return encoded_text(row, column, left + std::string(inner, chars(l).horizontal) + right, look);
}

// The length must not be negative: converted to an unsigned size it would be huge and std::string
// would throw.
SymbolId ScreenBuilder::line(int row, int column, int length, Look look, Line l) {
    return encoded_text(row, column, std::string(static_cast<std::size_t>(length), chars(l).horizontal), look);
}

// Adds the painted area and then the frame's elements, but returns the id of the area only.
SymbolId ScreenBuilder::box(int row, int column, int height, int width, Look look, Line l) {
    const SymbolId area = paint(row, column, height, width, look);
    frame(row, column, height, width, look, l);
    return area;
}

// --- screen fields

SymbolId ScreenBuilder::field(int row, int column, int length, Look look) {
    // Shares its kind with label(), but without kHasText; the length is followed by no text
    // offset.
    std::vector<std::uint8_t> el = prefix(e::kText, row, column, look);
    el.push_back(byte_of(length));
    return add(el);
}

SymbolId ScreenBuilder::pictured(int row, int column, SymbolId picture, Look look) {
    std::vector<std::uint8_t> el = prefix(e::kPicturedField, row, column, look);
    // Stores the picture's id and no width.
    frame::ByteWriter{el}.u16(static_cast<std::uint16_t>(picture));
    return add(el);
}

// --- input fields

SymbolId ScreenBuilder::entry(int row, int column, const FieldSpec& spec) {
    return add_input(input_prefix(e::kEntryField, row, column, spec));
}

// An entry field reduced to its use and back ids. Position 1,1 is there because each element
// record has a row and column.
SymbolId ScreenBuilder::hidden(SymbolId use, SymbolId back) {
    FieldSpec spec;
    spec.use = use;
    spec.back = back;
    return entry(1, 1, spec);
}

SymbolId ScreenBuilder::pause(int row, int column, const FieldSpec& spec) {
    return add_input(input_prefix(e::kPauseField, row, column, spec));
}

SymbolId ScreenBuilder::menu(int row, int column, std::uint16_t items, const FieldSpec& spec) {
    std::vector<std::uint8_t> el = input_prefix(e::kMenuField, row, column, spec);
    // Stored as passed; it is not worked out from the menu_item() calls.
    frame::ByteWriter{el}.u16(items);
    return add_input(el);
}

SymbolId ScreenBuilder::menu_item(int row, int column, std::string_view text, const FieldSpec& spec) {
    if (text.size() > 255) throw std::length_error("screen builder: menu item longer than 255 bytes");
    // Works on a copy, because the text flag must be set and the caller's spec may serve for other
    // items.
    FieldSpec s = spec;
    s.look.flags = static_cast<std::uint16_t>(s.look.flags | e::flag::kHasText);
    std::vector<std::uint8_t> el = input_prefix(e::kMenuItem, row, column, s);
    frame::ByteWriter w{el};
    w.u8(static_cast<std::uint8_t>(text.size()));
    w.offset24(t_.data(std::vector<std::uint8_t>(text.begin(), text.end())));
    // Uses add() and not add_input(), so items get no field number: a menu with four items is five
    // elements but one input field.
    return add(el);
}

SymbolId ScreenBuilder::point(int row, int column, int height, int width, const FieldSpec& spec) {
    std::vector<std::uint8_t> el = input_prefix(e::kPointField, row, column, spec);
    el.push_back(byte_of(height));
    el.push_back(byte_of(width));
    return add_input(el);
}

// --- repeat groups

SymbolId ScreenBuilder::begin_group(int row, int column, int rows, int columns, int row_step, int column_step,
                                    SymbolId index) {
    // There is a single set of group counters, so a second group would overwrite those of the
    // first.
    if (group_ != frame::kNoSymbol) throw std::logic_error("screen builder: repeat groups do not nest");
    std::vector<std::uint8_t> el = prefix(e::kRepeatGroup, row, column, Look{});
    // Fills up with zeros to the position of the row count, so the values that follow land at
    // their fixed places.
    el.resize(e::group::kRows);
    frame::ByteWriter w{el};
    w.u8(byte_of(rows));
    w.u8(byte_of(columns));
    w.u8(byte_of(row_step));
    w.u8(byte_of(column_step));
    w.u16(static_cast<std::uint16_t>(index));
    // These words are filled by end_group(), once the members and their fields are known.
    w.u16(0);
    w.u16(0);
    w.u16(0);
    // Set only after the group's own record is added, so the group is neither tied to itself nor
    // counted among its members.
    group_ = add(el);
    group_members_ = 0;
    group_first_field_ = 0;
    return group_;
}

// Does nothing without an open group, so calling it twice is harmless.
void ScreenBuilder::end_group() {
    if (group_ == frame::kNoSymbol) return;
    t_.patch16(group_, e::group::kMembers, group_members_);
    // With two fields before the group and three inside, the range becomes 3 to 5. A group without
    // input fields keeps zeros.
    if (group_first_field_ != 0) {
        t_.patch16(group_, e::group::kFirstField, static_cast<std::uint16_t>(group_first_field_));
        t_.patch16(group_, e::group::kLastField, static_cast<std::uint16_t>(field_count_));
    }
    group_ = frame::kNoSymbol;
}

}  // namespace velmora::screen
