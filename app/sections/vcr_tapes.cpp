// The recorded tapes: the list, the form with its menus, the cut-out label
// of the highlighted tape and the printed tape list.
#include <array>

#include "app/sections/sections.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

// The list finds its companions by name: form and calls hold the same strings as the names set in
// upd_vcr(), vcr_print() and vcr_prtlist(), so a rename has to be made on both sides.
ListSection vcr_tape() {
    ListSection s;
    s.name = "VCR_TAPE";
    s.file = "VCR_TAPE";
    s.form = "UPD_VCR";
    s.window = {25, 60, {.look = {0x70}}, std::nullopt};
    // Captures nothing, because it is kept in the returned section and runs after this function
    // has ended.
    s.draw = [](screen::ScreenBuilder& b) {
        const Look yellow{0x7E};
        draw_title(b, {{3, 22}, "VCR TAPE INVENTORY", {0x0D}});
        b.paint(6, 3, 1, 57, yellow);
        // The headings are placed by hand, apart from s.columns, so moving a column means changing
        // both. The first pair is spelled out because the element type of the braced list is
        // deduced from it.
        for (const auto& [text, column] :
             {std::pair{"No.", 4}, {"Movie Type", 10}, {"Date", 32}, {"Mode", 40}, {"Stereo", 46}, {"Dolby", 54}})
            b.label(6, column, text, yellow);
        b.paint(23, 4, 2, 47, yellow);
        b.label(23, 21, "F1 - Print Tape List", yellow);
        b.label(24, 14, "F5 - Print Tape Label (highlighted)", yellow);
    };
    s.rows = {8, 3};
    // Fourteen one-line entries from row 8 end at row 21, above the key hints on rows 23 and 24.
    s.page_size = 14;
    s.list_width = 56;
    s.row_look = {0x70};
    s.bar_base = 0x70;  // a light grey bar would vanish on the light grey window
    // The pictures match those of the entry form, and the printed bands repeat the text widths as
    // plain numbers, so a changed field length has to be followed in all of them.
    s.columns = {{"VCR:TAPE_NO", 4, "number 3", ""},         {"VCR:TAPE_NAME", 10, "text 18", ""},
                 {"VCR:VCR_REC_DATE", 30, "date style 1", ""}, {"VCR:VCR_MODE", 42, "text 1", ""},
                 {"VCR:VCR_STEREO", 47, "text 3", ""},        {"VCR:VCR_DOLBY", 55, "text 3", ""}};
    s.key_fields = {"VCR:TAPE_NO", "VCR:TAPE_NAME"};
    // The keys must agree with the hints painted by the draw lambda above.
    s.calls = {{key::f(5), "VCR_PRINT"}, {key::f(1), "VCR_PRTLIST"}};
    s.date = {3, 3};
    s.date_look = {0x70};
    return s;
}

// FormProcedure numbers the entries from 2 in the order they are pushed here, so inserting one
// renumbers those after it: the tape number is field 2, the first movie takes 5 to 8 and the
// recording mode is 21.
FormSection upd_vcr() {
    FormSection s;
    s.name = "UPD_VCR";
    s.file = "VCR_TAPE";
    s.window = {25, 72, {.look = {0x60}}, Line::Double};
    s.title = {{2, 25}, "VCR Tape New/Update File", {0x0D}};
    // FormProcedure makes the message 30 columns wide, so it covers columns 22 to 51 of this row.
    s.message = {3, 22};
    s.draw = [](screen::ScreenBuilder& b) {
        const Look base{0x60};
        b.label(6, 5, "TAPE NO :", base);
        b.label(6, 34, "MOVIE TYPE  :", base);
        b.label(7, 44, "(Home-Horror-Sports-Etc.)", base);
        b.label(7, 5, "INITIAL DATE :", base);
        b.label(9, 22, "MOVIE NAME", base);
        b.label(9, 51, "RATING", base);
        b.label(9, 63, "DATE", base);
        // Counts from 0 where the entry loop below counts from 1. Both arrive at rows 10, 13, 16
        // and 19 and have to be changed together.
        for (int n = 0; n < 4; ++n) {
            b.label(10 + 3 * n, 5, "MOVIE " + std::to_string(n + 1) + " :", base);
            b.label(11 + 3 * n, 5, "RECORDED FROM :", base);
        }
        b.label(23, 5, "RECORDED IN", base);
        b.label(23, 19, "HR MODE", base);
        b.label(23, 37, "STEREO ON:", base);
        b.label(24, 37, "DOLBY ON :", base);
    };
    s.entries = {{{6, 15}, "VCR:TAPE_NO", "number 3"},
                 FormEntry({6, 48}, "VCR:TAPE_NAME", "text 18").with_help("VRC_NHLP"),
                 {{7, 20}, "VCR:VCR_REC_DATE", "date style 1"}};
    for (int n = 1; n <= 4; ++n) {
        const std::string i = std::to_string(n);
        const int row = 7 + 3 * n;
        s.entries.push_back({{row, 15}, "VCR:VCR_ITEM" + i, "text 34"});
        s.entries.push_back({{row, 52}, "VCR:ITEM" + i + "_RAT", "text 4"});
        s.entries.push_back({{row, 61}, "VCR:REC" + i + "_DATE", "date style 1"});
        // The item labels have at most four characters, to fit the text 4 picture. The chosen one
        // shows in columns 21 to 24, clear of the first item at 27.
        s.entries.push_back({{row + 1, 21},
                             "VCR:REC" + i + "_FROM",
                             "text 4",
                             {{"TV", 27}, {"Tape", 30}, {"Disc", 35}, {"Cabl", 40}, {"Othr", 45}}});
    }
    s.entries.push_back({{23, 17}, "VCR:VCR_MODE", "text 1", {{"2", 27}, {"4", 29}, {"6", 31}}});
    s.entries.push_back({{23, 48}, "VCR:VCR_STEREO", "text 3", {{"YES", 59}, {"NO", 63}}});
    s.entries.push_back({{24, 48}, "VCR:VCR_DOLBY", "text 3", {{"YES", 59}, {"NO", 63}}});
    s.pause = {24, 65};
    // Replaces the whole look the pause field would get from FormFields, its
    // reversed-while-selected flag included.
    s.pause_look = Look{0x60};
    return s;
}

// All three cut-out boxes are built in a single detail band, so they print together for a tape.
// Field names and pictures are turned into symbols when bands is called with its context, not when
// the section is made.
PrintSection vcr_print() {
    PrintSection s;
    s.name = "VCR_PRINT";
    s.file = "VCR_TAPE";
    s.group_field = "VCR:TAPE_NO";
    s.bands = [](const PrintContext& c) {
        const auto& vcr = c.file;
        const SymbolId number3 = c.pictures("number 3");
        const SymbolId no = vcr.field("VCR:TAPE_NO");
        const SymbolId name = vcr.field("VCR:TAPE_NAME");
        const std::string nl = "\n\r";
        // The boxes start at column 4, and the length of the dotted line fixes where the right
        // edge goes: 56, 36 and 63 dots end at columns 59, 39 and 66. A new width means moving the
        // closing dots too.
        const std::string dots56(56, '.'), dots36(36, '.'), dots63(63, '.');
        const std::string side61 = "." + std::string(61, ' ') + ".";
        PrintBands p;
        // A carriage return alone does not advance the paper, so the title and header bands use up
        // no lines.
        p.title.end("\r");
        p.header.end("\r");
        // The detail band below sends 33 line feeds, which fits within this length.
        p.page_length = 59;
        screen::Band& l = p.detail;
        l.text(4, "CUT OUT ALONG DOTTED LINE AND").end(nl).end(nl);
        l.text(4, "Tape this portion to the edge of the tape where label belongs or").end(nl);
        l.text(4, "on bottom of box.").end(nl).end(nl);
        l.text(4, dots56).end(nl).text(4, "." + std::string(54, ' ') + ".").end(nl);
        l.text(4, ".   Tape No.:").pictured(18, no, number3).text(27, "Movie Type:").field(39, name, 18).text(59, ".");
        l.end(nl);
        l.text(4, dots56).end(nl).end(nl);
        l.text(4, "Tape this portion to small side edge of box").end(nl).end(nl);
        l.text(4, dots36).end(nl);
        l.text(4, ".   Tape No.  :").pictured(20, no, number3).text(39, ".").end(nl);
        l.text(4, ".   Movie Type:").field(20, name, 18).text(39, ".").end(nl);
        l.text(4, dots36).end(nl).end(nl);
        l.text(4, "Tape this portion to the side of the box").end(nl).end(nl);
        l.text(4, dots63).end(nl).text(4, side61).end(nl);
        l.text(4, ".  Tape No.:").pictured(17, no, number3).text(23, "Movie Type:").field(35, name, 18).text(66, ".");
        l.end(nl).text(4, side61).end(nl);
        static const std::array<const char*, 4> kItem{"VCR:VCR_ITEM1", "VCR:VCR_ITEM2", "VCR:VCR_ITEM3", "VCR:VCR_ITEM4"};
        static const std::array<const char*, 4> kRating{"VCR:ITEM1_RAT", "VCR:ITEM2_RAT", "VCR:ITEM3_RAT", "VCR:ITEM4_RAT"};
        // All four movie lines are printed, filled or not, so the box keeps its height. A
        // 34-character title from column 16 ends at 49, before the rating text at 53.
        for (int n = 0; n < 4; ++n)
            l.text(4, ".  Movie " + std::to_string(n + 1) + ":")
                .field(16, vcr.field(kItem[n]), 34)
                .text(53, "Rating:")
                .field(61, vcr.field(kRating[n]), 4)
                .text(66, ".")
                .end(nl);
        l.text(4, side61).end(nl);
        // Fields and text touch here: the stereo field takes columns 39 to 41 and the closing
        // bracket follows at 42, so a wider field would run into it.
        l.text(4, ".  Recorded in")
            .field(19, vcr.field("VCR:VCR_MODE"), 1)
            .text(21, "hr Mode - Stereo (")
            .field(39, vcr.field("VCR:VCR_STEREO"), 3)
            .text(42, ") - Dolby (")
            .field(53, vcr.field("VCR:VCR_DOLBY"), 3)
            .text(56, ")")
            .text(66, ".")
            .end(nl);
        l.text(4, dots63).end(nl).end(nl);
        l.text(4, "A good way of attaching the labels is to use a stick glue like").end(nl);
        l.text(4, "Elmers Glue Stick. This kind of glue can be removed if needed.").end("\r\n\r");
        p.footer.end("\r");
        return p;
    };
    return s;
}

PrintSection vcr_prtlist() {
    PrintSection s;
    s.name = "VCR_PRTLIST";
    s.file = "VCR_TAPE";
    s.bands = [](const PrintContext& c) {
        const auto& vcr = c.file;
        const SymbolId date = c.pictures("date style 1");
        const SymbolId number3 = c.pictures("number 3");
        const std::string nl = "\n\r";
        PrintBands p;
        screen::Band& title = p.title;
        title.end(nl).text(10, "VCR Tape Movie List").text(60, "Printed :").pictured(70, c.today, date);
        title.end(nl).end(nl).end(nl).end(nl);
        // Five line feeds in the title, three in the header and seven tapes of seven each add up
        // to exactly 57.
        p.page_length = 57;
        screen::Band& header = p.header;
        header.text(6, "No.  Movie Type     Movie List").text(60, "Rated").text(67, "From").text(74, "Date");
        header.end(nl).end(nl).end(nl);
        screen::Band& d = p.detail;
        d.pictured(6, vcr.field("VCR:TAPE_NO"), number3)
            .field(11, vcr.field("VCR:TAPE_NAME"), 18)
            .text(39, "Tape in")
            .field(47, vcr.field("VCR:VCR_MODE"), 1)
            .text(49, "hr mode")
            .text(59, "Stereo")
            .field(66, vcr.field("VCR:VCR_STEREO"), 3)
            .text(72, "Dolby")
            .field(78, vcr.field("VCR:VCR_DOLBY"), 3)
            .end(nl);
        // Empty movie slots are printed as well, which keeps each tape at seven line feeds: one
        // for the line above, four here and two after the loop.
        for (int n = 1; n <= 4; ++n) {
            const std::string i = std::to_string(n);
            d.field(25, vcr.field("VCR:VCR_ITEM" + i), 34)
                .field(61, vcr.field("VCR:ITEM" + i + "_RAT"), 4)
                .field(67, vcr.field("VCR:REC" + i + "_FROM"), 4)
                .pictured(73, vcr.field("VCR:REC" + i + "_DATE"), date)
                .end(nl);
        }
        d.end(nl).end(nl);
        p.footer.end("\r");
        return p;
    };
    return s;
}

}  // namespace

// The list takes ownership of the procedures. The tape list refers to the other three by name, so
// they are registered along with it.
void add_vcr_tapes(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, vcr_tape()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_vcr()));
    list.push_back(std::make_unique<PrintProcedure>(app, vcr_print()));
    list.push_back(std::make_unique<PrintProcedure>(app, vcr_prtlist()));
}

}  // namespace velmora::app
