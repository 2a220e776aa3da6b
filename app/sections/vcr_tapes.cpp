// The recorded tapes: the list, the form with its menus, the cut-out label
// of the highlighted tape and the printed tape list.
#include <array>

#include "app/sections/sections.h"
#include "app/templates/form_fields.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"

namespace velmora::app {

namespace {

using screen::Line;

ListSection vcr_tape() {
    ListSection s;
    s.name = "VCR_TAPE";
    s.file = "VCR_TAPE";
    s.form = "UPD_VCR";
    s.screen.look = {0x70};
    s.height = 25;
    s.width = 60;
    s.declare_screen = [](screen::ScreenBuilder& b) {
        const Look yellow{0x7E};
        b.paint(3, 21, 1, 20, {0x0D});
        b.label(3, 22, "VCR TAPE INVENTORY", {0x0D});
        b.paint(6, 3, 1, 57, yellow);
        b.label(6, 4, "No.", yellow);
        b.label(6, 10, "Movie Type", yellow);
        b.label(6, 32, "Date", yellow);
        b.label(6, 40, "Mode", yellow);
        b.label(6, 46, "Stereo", yellow);
        b.label(6, 54, "Dolby", yellow);
        b.paint(23, 4, 2, 47, yellow);
        b.label(23, 21, "F1 - Print Tape List", yellow);
        b.label(24, 14, "F5 - Print Tape Label (highlighted)", yellow);
        b.hidden();
        b.hidden();
    };
    s.rows = {8, 3};
    s.page_size = 14;
    s.list_width = 56;
    s.row_look = {0x70};
    s.bar_base = 0x70;  // a light grey bar would vanish on the light grey window
    s.columns = {{"VCR:TAPE_NO", 4, "number 3", ""},         {"VCR:TAPE_NAME", 10, "text 18", ""},
                 {"VCR:VCR_REC_DATE", 30, "date style 1", ""}, {"VCR:VCR_MODE", 42, "text 1", ""},
                 {"VCR:VCR_STEREO", 47, "text 3", ""},        {"VCR:VCR_DOLBY", 55, "text 3", ""}};
    s.key_fields = {"VCR:TAPE_NO", "VCR:TAPE_NAME"};
    s.calls = {{key::f(5), "VCR_PRINT"}, {key::f(1), "VCR_PRTLIST"}};
    s.date = {3, 3};
    s.date_look = {0x70};
    return s;
}

struct MenuField {
    int row, column;
    const char* variable;
    std::vector<std::pair<const char*, int>> items;  // text and column
};

FormSection upd_vcr() {
    FormSection s;
    s.name = "UPD_VCR";
    s.file = "VCR_TAPE";
    s.action_field = 24;
    s.pause_field = 25;
    s.declare_window = [](frame::TableBuilder& t, Pictures& pictures, const Dictionary& d) {
        const auto& vcr = d.file("VCR_TAPE");
        const SymbolId date = pictures("date style 1");
        const SymbolId number3 = pictures("number 3");
        const SymbolId text18 = pictures("text 18");
        const SymbolId text34 = pictures("text 34");
        const SymbolId text4 = pictures("text 4");
        const SymbolId text3 = pictures("text 3");
        const SymbolId text1 = pictures("text 1");
        const SymbolId topic = t.string_constant("VRC_NHLP");
        const Look base{0x60};
        const FormFields fields(vcr, pictures, 0x60);
        const auto menu = [&](screen::ScreenBuilder& b, const MenuField& m, SymbolId picture) {
            b.menu(m.row, m.column, static_cast<std::uint16_t>(m.items.size()), fields(m.variable, picture));
            for (const auto& [text, column] : m.items) b.menu_item(m.row, column, text, fields.none());
        };

        screen::ScreenBuilder b(t);
        FormScreen w;
        w.header = b.window(25, 72, {base});
        b.frame(1, 1, 25, 72, base, Line::Double);
        b.paint(2, 24, 1, 26, {0x0D});
        b.label(2, 25, "VCR Tape New/Update File", {0x0D});
        w.message = b.field(3, 22, 30, base);
        b.label(6, 5, "TAPE NO :", base);
        b.label(6, 34, "MOVIE TYPE  :", base);
        b.label(7, 44, "(Home-Horror-Sports-Etc.)", base);
        b.label(7, 5, "INITIAL DATE :", base);
        b.label(9, 22, "MOVIE NAME", base);
        b.label(9, 51, "RATING", base);
        b.label(9, 63, "DATE", base);
        for (int n = 0; n < 4; ++n) {
            b.label(10 + 3 * n, 5, "MOVIE " + std::to_string(n + 1) + " :", base);
            b.label(11 + 3 * n, 5, "RECORDED FROM :", base);
        }
        b.label(23, 5, "RECORDED IN", base);
        b.label(23, 19, "HR MODE", base);
        b.label(23, 37, "STEREO ON:", base);
        b.label(24, 37, "DOLBY ON :", base);

        b.hidden();                                           // 1
        b.entry(6, 15, fields("VCR:TAPE_NO", number3));        // 2
        screen::FieldSpec name = fields("VCR:TAPE_NAME", text18);
        name.help = topic;
        b.entry(6, 48, name);                                 // 3
        b.entry(7, 20, fields("VCR:VCR_REC_DATE", date));      // 4
        static const std::array<const char*, 4> kItem{"VCR:VCR_ITEM1", "VCR:VCR_ITEM2", "VCR:VCR_ITEM3", "VCR:VCR_ITEM4"};
        static const std::array<const char*, 4> kRating{"VCR:ITEM1_RAT", "VCR:ITEM2_RAT", "VCR:ITEM3_RAT", "VCR:ITEM4_RAT"};
        static const std::array<const char*, 4> kDate{"VCR:REC1_DATE", "VCR:REC2_DATE", "VCR:REC3_DATE", "VCR:REC4_DATE"};
        static const std::array<const char*, 4> kFrom{"VCR:REC1_FROM", "VCR:REC2_FROM", "VCR:REC3_FROM", "VCR:REC4_FROM"};
        for (int n = 0; n < 4; ++n) {                         // 5-8, 9-12, 13-16, 17-20
            const int row = 10 + 3 * n;
            b.entry(row, 15, fields(kItem[n], text34));
            b.entry(row, 52, fields(kRating[n], text4));
            b.entry(row, 61, fields(kDate[n], date));
            menu(b, {row + 1, 21, kFrom[n], {{"TV", 27}, {"Tape", 30}, {"Disc", 35}, {"Cabl", 40}, {"Othr", 45}}},
                 text4);
        }
        menu(b, {23, 17, "VCR:VCR_MODE", {{"2", 27}, {"4", 29}, {"6", 31}}}, text1);  // 21
        menu(b, {23, 48, "VCR:VCR_STEREO", {{"YES", 59}, {"NO", 63}}}, text3);         // 22
        menu(b, {24, 48, "VCR:VCR_DOLBY", {{"YES", 59}, {"NO", 63}}}, text3);          // 23
        b.hidden();                                                                      // 24: the action
        screen::FieldSpec pause;
        pause.look = base;
        b.pause(24, 65, pause);                                                          // 25
        b.end();
        return w;
    };
    return s;
}

PrintSection vcr_print() {
    PrintSection s;
    s.name = "VCR_PRINT";
    s.file = "VCR_TAPE";
    s.group_field = "VCR:TAPE_NO";
    s.declare_reports = [](screen::ReportBuilder& r, const PrintContext& c) {
        const auto& vcr = c.dict.file("VCR_TAPE");
        const SymbolId number3 = c.pictures("number 3");
        const SymbolId no = vcr.field("VCR:TAPE_NO");
        const SymbolId name = vcr.field("VCR:TAPE_NAME");
        const std::string nl = "\n\r";
        const std::string dots56(56, '.'), dots36(36, '.'), dots63(63, '.');
        const std::string side61 = "." + std::string(61, ' ') + ".";
        PrintBands p;
        p.title_report = r.report({.device = c.dict.G_DEVICE, .page_length = 59});
        p.title = r.item(p.title_report, screen::Band().end("\r"));
        p.list_report =
            r.report({.line = c.dict.G_LINE, .page = c.dict.G_PAGE, .device = c.dict.G_DEVICE, .page_length = 59});
        r.header(p.list_report, screen::Band().end("\r"));
        screen::Band l;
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
        for (int n = 0; n < 4; ++n)
            l.text(4, ".  Movie " + std::to_string(n + 1) + ":")
                .field(16, vcr.field(kItem[n]), 34)
                .text(53, "Rating:")
                .field(61, vcr.field(kRating[n]), 4)
                .text(66, ".")
                .end(nl);
        l.text(4, side61).end(nl);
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
        p.detail = r.item(p.list_report, l);
        p.end = r.item(p.list_report, screen::Band().end("\r"));
        r.footer(p.list_report, screen::Band().end("\r"));
        return p;
    };
    return s;
}

PrintSection vcr_prtlist() {
    PrintSection s;
    s.name = "VCR_PRTLIST";
    s.file = "VCR_TAPE";
    s.declare_reports = [](screen::ReportBuilder& r, const PrintContext& c) {
        const auto& vcr = c.dict.file("VCR_TAPE");
        const SymbolId date = c.pictures("date style 1");
        const SymbolId number3 = c.pictures("number 3");
        const std::string nl = "\n\r";
        PrintBands p;
        p.title_report = r.report({.device = c.dict.G_DEVICE, .page_length = 59});
        screen::Band title;
        title.end(nl).text(10, "VCR Tape Movie List").text(60, "Printed :").pictured(70, c.today, date);
        title.end(nl).end(nl).end(nl).end(nl);
        p.title = r.item(p.title_report, title);
        p.list_report =
            r.report({.line = c.dict.G_LINE, .page = c.dict.G_PAGE, .device = c.dict.G_DEVICE, .page_length = 57});
        screen::Band header;
        header.text(6, "No.  Movie Type     Movie List").text(60, "Rated").text(67, "From").text(74, "Date");
        header.end(nl).end(nl).end(nl);
        r.header(p.list_report, header);
        screen::Band d;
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
        for (int n = 1; n <= 4; ++n) {
            const std::string i = std::to_string(n);
            d.field(25, vcr.field("VCR:VCR_ITEM" + i), 34)
                .field(61, vcr.field("VCR:ITEM" + i + "_RAT"), 4)
                .field(67, vcr.field("VCR:REC" + i + "_FROM"), 4)
                .pictured(73, vcr.field("VCR:REC" + i + "_DATE"), date)
                .end(nl);
        }
        d.end(nl).end(nl);
        p.detail = r.item(p.list_report, d);
        p.end = r.item(p.list_report, screen::Band().end("\r"));
        r.footer(p.list_report, screen::Band().end("\r"));
        return p;
    };
    return s;
}

}  // namespace

void add_vcr_tapes(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    list.push_back(std::make_unique<ListProcedure>(app, vcr_tape()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_vcr()));
    list.push_back(std::make_unique<PrintProcedure>(app, vcr_print()));
    list.push_back(std::make_unique<PrintProcedure>(app, vcr_prtlist()));
}

}  // namespace velmora::app
