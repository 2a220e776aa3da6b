// Arbitrary key sequences into the text editor and the pictured editor, over
// every picture the household forms use (and a few more, and raw records):
// no crash, no cell written outside the field, the Num Lock stack and the
// cursor left sound, and every completed field deformats back to its value.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "engine/engine.h"
#include "engine/frame/conversion_matrix.h"
#include "engine/frame/date_time.h"
#include "engine/frame/descriptor_table.h"
#include "engine/frame/picture_builder.h"
#include "engine/frame/picture_format.h"
#include "engine/screen/field_editors.h"
#include "platform/headless/headless_platform.h"

namespace {

using namespace velmora;

// The first input byte picks an entry by its position, so inserting or removing a notation changes
// what saved inputs exercise.
const char* const kNotations[] = {
    // the forms' and lists' pictures
    "date style 1", "number 3", "number 7 [###,###]", "number 7.2 [####.##]", "number 8.2 [$####.##]",
    "number 9.2 [##,###.##]", "number 9.2 [$#,###.##]", "number 10.2 [###,###.##]", "pattern ##/##",
    "pattern ##/##/##", "pattern (###) ###-####", "pattern (###)-###-####", "pattern (###)-###-#### ext #####",
    // and the other kinds the editor knows
    "number 10.2 [-##,###.##]", "number 9.2 [(####.##)] pinned", "number 7.3 [##.###-] fill=*",
    "number 12.2 [-{EUR}#,###.##] float", "number 4.3", "exponential [ #.####E+##]", "exponential [ ##.###E+###]",
    "date style 2", "date style 4", "date style 7", "date style 11", "time style 1", "time style 2", "time style 3",
    "time style 4", "pattern ^^#/^#"};
constexpr std::size_t kNotationCount = sizeof kNotations / sizeof kNotations[0];

// Key words: the editing keys and a few others.
constexpr std::uint16_t kKeyWords[] = {
    0x1C0D, 0x011B, 0x0E08, 0x0F09, 0x0F00, 0x4800, 0x5000, 0x4B00, 0x4D00, 0x4700, 0x4F00, 0x4900, 0x5100,
    0x5200, 0x5300, 0x7700, 0x7500, 0x7300, 0x7400, 0x372A, 0x4A2D, 0x4E2B, 0x2B1C, 0x3B00, 0x3C00, 0x1E00,
    0x0E7F, 0x1C0A, 0x8400, 0x00E9, 0x0001, 0x00FF};
constexpr std::size_t kKeyCount = sizeof kKeyWords / sizeof kKeyWords[0];

// The one row that fields are placed on; the entry point paints it with dots, and the cell checks
// treat all other rows as outside.
constexpr int kRow = 12;

// Declaration order matters: hp is built from dir and engine from hp, so each must exist before
// the next and is destroyed after it. The wait hook holds this, so a Rig must stay at the address
// where it was built.
struct Rig {
    std::string dir;
    platform::HeadlessPlatform hp;
    Engine engine;
    screen::EntryState state;
    // Up keys the wait hook has supplied for the current input; the entry point sets it back to 0.
    int dry = 0;

    // hp is given dir, not d, because d has already been moved from by then.
    explicit Rig(std::string d) : dir(std::move(d)), hp(dir), engine(hp.platform()) {
        frame::Program p;
        auto& t = p.new_table("GLOBAL", true);
        p.new_module("MAIN", t);
        // The table reference t points into p, so the module has to be added before p is moved
        // away.
        engine.rt.load(std::move(p));
        engine.screen.read_options_file();
        engine.screen.start_display();
        engine.keyboard.start();
        engine.screen.apply_options();
        engine.rt.engine_initialised = true;
        // A script that runs out ends the field with Up; an editor that
        // will not end is a fault.
        engine.keyboard.wait_hook = [this] {
            if (!hp.keyboard.empty()) return;
            // The 201st Up supplied for one input traps, which turns an endless edit into a
            // reported crash instead of a hang.
            if (++dry > 200) __builtin_trap();
            hp.keyboard.push(0x4800);
        };
    }
};

// Built on the first call and kept for later inputs, so whatever one input leaves behind must be
// reset by the entry point.
Rig& rig() {
    static std::unique_ptr<Rig> r = [] {
        std::string pattern = (std::filesystem::temp_directory_path() / "velmora-editors-fuzz-XXXXXX").string();
        // mkdtemp replaces the X's inside the string's own buffer, so pattern holds the real
        // directory name afterwards.
        if (::mkdtemp(pattern.data()) == nullptr) std::abort();
        return std::make_unique<Rig>(pattern + "/");
    }();
    return *r;
}

// Traps instead of using assert, so the checks also stay active in builds that define NDEBUG.
void require(bool ok) {
    if (!ok) __builtin_trap();
}

// Every cell outside the field is as it was.
void same_outside(const platform::CellGrid& before, const screen::TextScreen& ts, int column, int width) {
    for (int row = 1; row <= screen::kRows; ++row)
        for (int c = 1; c <= screen::kColumns; ++c) {
            if (row == kRow && c >= column && c < column + width) continue;
            // Rows and columns count from 1 but the grid is a flat array from 0: with 80 columns,
            // row 12, column 5 is index 11 * 80 + 4 = 884.
            require(ts.cell(row, c) == before[static_cast<std::size_t>((row - 1) * screen::kColumns + c - 1)]);
        }
}

std::string text_of(const screen::TextScreen& ts, int column, int width) {
    std::string s(static_cast<std::size_t>(width), ' ');
    ts.read_characters(kRow, column, width, reinterpret_cast<std::uint8_t*>(s.data()));
    return s;
}

// Result 6 must leave the text as it was and 8 means the field was completed; 7 is not accepted
// here. The text keeps its length in either case.
void fuzz_text(Rig& r, std::uint8_t flags, int column, int length, const std::uint8_t* seed, bool numeric) {
    screen::TextEditRequest rq;
    rq.row = kRow;
    rq.column = column;
    // The width (1 to 60) is drawn separately from the length (1 to 70), so the text can be longer
    // or shorter than its window.
    rq.width = 1 + seed[0] % 60;
    rq.field = 7;
    rq.auto_advance = flags & 0x02;
    rq.upper_case = flags & 0x80;
    rq.numeric_only = numeric;
    rq.colour = 0x70;
    std::string text(static_cast<std::size_t>(length), ' ');
    for (int i = 0; i < length && i < 8; ++i) text[static_cast<std::size_t>(i)] = numeric ? "0123.-e "[seed[i] % 8] : static_cast<char>(seed[i]);
    const std::string original = text;
    // Plain auto makes a copy of the cells; a reference could end up comparing the screen with
    // itself.
    const auto before = r.engine.screen.text.cells();
    screen::EditorContext ctx{r.engine.screen.text, r.engine.keyboard, r.state};
    const int result = screen::edit_text(ctx, rq, text);
    require(result == 6 || result == 8);
    require(text.size() == original.size());
    // The editor may touch only the smallest of width, length and the room up to column 80: column
    // 75, width 20 and length 30 leave 6 cells.
    same_outside(before, r.engine.screen.text, column, std::min(rq.width, std::min(length, 81 - column)));
    if (result == 8 && numeric) {
        for (std::size_t i = 0; i < text.size(); ++i)
            require(text[i] == original[i] || std::strchr("0123456789.-eE ", text[i]) != nullptr);
        require(!frame::deformat_picture(nullptr, text, r.engine.rt.national, 2026).empty());
    }
    if (result == 6) require(text == original);
}

// built: a record the picture builder made (a raw one need not read back
// what it shows).
void fuzz_pictured(Rig& r, std::uint8_t flags, int column, const std::uint8_t* record, double value, bool built) {
    screen::PicturedEditRequest rq;
    rq.row = kRow;
    rq.column = column;
    rq.field = 7;
    rq.picture = frame::PictureRecord(record);
    rq.num_lock = flags & 0x08;
    rq.overwrite = flags & 0x10;
    rq.insert = flags & 0x20;
    rq.auto_advance = flags & 0x02;
    rq.required = flags & 0x04;
    rq.colour = 0x70;
    const int width = rq.picture.width();
    const double original = value;
    const auto before = r.engine.screen.text.cells();
    screen::EditorContext ctx{r.engine.screen.text, r.engine.keyboard, r.state};
    const int result = screen::edit_pictured(ctx, rq, value);
    require(result >= 6 && result <= 8);
    // Checked ahead of the early returns, so results 6 and 7 must leave the stack empty as well.
    require(r.state.num_lock_stack.depth() == 0);
    if (result == 7) {  // cannot edit: nothing touched
        require(value == original);
        require(r.engine.screen.text.cells() == before);
        return;
    }
    same_outside(before, r.engine.screen.text, column, width);
    if (result == 6) {
        require(value == original);
        return;
    }
    require(std::isfinite(value));
    if (!built) return;
    const std::string shown = text_of(r.engine.screen.text, column, width);
    // The comparison with 0 also holds for negative zero, so both zeros are formatted from the
    // same text.
    std::string expected =
        frame::format_picture(record, value == 0 ? "0" : frame::convert::real_text(value), r.engine.rt.national);
    std::replace(expected.begin(), expected.end(), '\0', ' ');  // a zero character shows as a blank
    // From 1e14 upward only this comparison is waived; the reading back below still applies.
    require(shown == expected || std::fabs(value) >= 1e14);  // a long pattern is shown from its exact digits
    const std::string plain = frame::deformat_picture(record, shown, r.engine.rt.national, 2026);
    require(!plain.empty());
    const double back = frame::convert::text_to_real(plain);
    // A sign that floats into the currency text is not read back (the
    // picture's own matter, not the editor's); every other text gives the value.
    const bool floating = rq.picture.type() == frame::picture::kTypeNumeric &&
                          (record[frame::picture::numeric::kFlags] & frame::picture::numeric::kFloat) &&
                          !(record[frame::picture::numeric::kPinned] & 1) && value < 0;
    // Texts showing an asterisk are skipped. The tolerance grows with the value: 1e-9 up to 1, but
    // 0.005 for 5,000,000.
    if (shown.find('*') == std::string::npos && !floating)
        require(std::fabs(back - value) <= 1e-9 * std::max(1.0, std::fabs(value)));
    if (rq.picture.type() == frame::picture::kTypeDate)
        require(value == 0 || (value >= frame::kFirstStandardDate && value <= frame::kLastStandardDate));
}

}  // namespace

// Bytes 0 to 2 choose the kind, the flags and the column, bytes 3 to 11 are the seed, and the rest
// become keys. All keys are queued before the editor starts, since it runs to its end within one
// call.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 12) return 0;
    Rig& r = rig();
    while (!r.hp.keyboard.empty()) r.hp.keyboard.read(0);
    // The rig outlives the input, so recorded tones would otherwise pile up from run to run.
    r.hp.display.tones.clear();
    r.dry = 0;
    r.state = screen::EntryState{};
    r.state.insert_mode = data[1] & 0x01;
    // Only 0xFF turns this on, so pass_through is always tried with every flag bit set.
    r.state.pass_through = data[1] == 0xFF;
    r.engine.screen.text.blank_area(1, 1, 25, 80, 0x1E);
    // Dots instead of blanks around the field make a stray blank visible to the cell comparison.
    r.engine.screen.text.write_text(kRow, 1, std::string(80, '.'), 0x1B);
    r.engine.screen.text.cursor_normal();

    const std::uint8_t what = data[0];
    const std::uint8_t flags = data[1];
    const int column = 1 + data[2] % 80;
    const std::uint8_t* seed = data + 3;  // 9 bytes
    for (std::size_t i = 12; i < size; ++i) {
        const std::uint8_t b = data[i];
        // Bytes below 0x5F become the characters 0x20 to 0x7E; higher ones index the key words,
        // wrapping round. 0x21 gives 0x41, and 0x64 gives entry 5, 0x4800 (Up).
        r.hp.keyboard.push(b < 0x5F ? static_cast<std::uint16_t>(0x20 + b) : kKeyWords[(b - 0x5F) % kKeyCount]);
    }

    const std::size_t kinds = kNotationCount + 3;
    // With 29 notations there are 32 kinds: 0 to 28 are pictures, 29 plain text, 30 numeric text
    // and 31 a raw record.
    const std::size_t kind = what % kinds;
    if (kind == kNotationCount) {
        fuzz_text(r, flags, column, 1 + seed[8] % 70, seed, false);
    } else if (kind == kNotationCount + 1) {
        fuzz_text(r, flags, column, 1 + seed[8] % 70, seed, true);
    } else if (kind == kNotationCount + 2) {
        // A raw record: width and type from the seed, tokens from what follows.
        std::vector<std::uint8_t> record(frame::picture::kTokens + 2 * 80, 0);
        record[0] = static_cast<std::uint8_t>(1 + seed[0] % 80);
        record[1] = static_cast<std::uint8_t>(frame::picture::kAlways | (seed[1] % 5));
        // These bytes have also been queued as keys, so one stretch of input drives both the
        // record and the typing.
        for (std::size_t i = 2; i < record.size() && 12 + i < size; ++i) record[i] = data[12 + i];
        // Fits the buffer to the size the record itself claims. This may move the storage, so
        // data() is taken again afterwards.
        record.resize(frame::PictureRecord(record.data()).size());
        fuzz_pictured(r, flags, column, record.data(), static_cast<double>(seed[2]), false);
    } else {
        const std::vector<std::uint8_t> d = frame::picture_descriptor(kNotations[kind]);
        std::int64_t raw = 0;
        std::memcpy(&raw, seed, 8);
        // The remainder keeps the sign and stays below 1e11 in size; bits 60 and 61 choose a
        // divisor of 1, 10, 100 or 1000. A raw value of -12345 has both bits set and gives
        // -12.345.
        double value = static_cast<double>(raw % 100000000000LL) / std::pow(10.0, (raw >> 60) & 3);
        // The descriptor has one byte ahead of the record, so d[2] is the record's byte 1, whose
        // low three bits are the type.
        if (d[2] % 8 == frame::picture::kTypeDate) value = static_cast<double>(std::llabs(raw) % 120000);
        fuzz_pictured(r, flags, column, d.data() + 1, value, true);
    }
    return 0;
}
