// A twelfth file and section added to a build of the program as the next
// developer would add one: a row of the file table and one section file
// (list, form, printout). The files are opened or created at start, a record
// is added through the form, listed and printed, and found again by the
// next run.
#include <gtest/gtest.h>

#include <filesystem>

#include "app/household.h"
#include "app/templates/form_procedure.h"
#include "app/templates/list_procedure.h"
#include "app/templates/print_procedure.h"
#include "tests/app/app_fixture.h"

namespace velmora::app::testing {
namespace {

// --- the table row
std::vector<files::FileDeclaration> with_books() {
    // Works on a copy of the program's own table, so the other sections keep their files and BOOKS
    // comes last. Its prefix BOO is what the sections below put before each field name, as in
    // BOO:TITLE.
    auto table = household_files();
    table.push_back(file_row("BOOKS", "BOO",
                             {text_field("TITLE", 30), text_field("AUTHOR", 20), decimal_field("YEAR", 4, 0)},
                             "BOOK_KEY", {1}, {}));
    return table;
}

// --- the section file
ListSection book_list() {
    // The list finds its partners by name: UPD_BOOK and BOOK_PRINT must match the names set in
    // upd_book and book_print. Records start on row 4, and the columns on 4, 36 and 60, which the
    // test counts on.
    ListSection s;
    s.name = "BOOK_LIST";
    s.file = "BOOKS";
    s.form = "UPD_BOOK";
    s.window = {0, 0, {.look = {0x1F}}, Line::Double};
    s.draw = [](screen::ScreenBuilder& b) { b.label(2, 35, "Book List", {0x1E}); };
    s.rows = {4, 3};
    s.columns = {{"BOO:TITLE", 4, "text 30", ""}, {"BOO:AUTHOR", 36, "text 20", ""}, {"BOO:YEAR", 60, "number 4", ""}};
    s.key_fields = {"BOO:TITLE"};
    s.calls = {{key::f(5), "BOOK_PRINT"}};
    return s;
}

FormSection upd_book() {
    // Entries are filled in the order given here, so the test types title, author and year. Each
    // label is seven characters from column 3, which leaves column 10 blank before the entry at
    // 11.
    FormSection s;
    s.name = "UPD_BOOK";
    s.file = "BOOKS";
    s.window = {9, 46, {.look = {0x1F}}, Line::Double};
    s.message = {2, 8};
    s.draw = [](screen::ScreenBuilder& b) {
        b.label(4, 3, "TITLE :", {0x1F});
        b.label(5, 3, "AUTHOR:", {0x1F});
        b.label(6, 3, "YEAR  :", {0x1F});
    };
    s.entries = {{{4, 11}, "BOO:TITLE", "text 30"}, {{5, 11}, "BOO:AUTHOR", "text 20"}, {{6, 11}, "BOO:YEAR", "number 4"}};
    s.pause = {8, 40};
    return s;
}

PrintSection book_print() {
    PrintSection s;
    s.name = "BOOK_PRINT";
    s.file = "BOOKS";
    s.bands = [](const PrintContext& c) {
        PrintBands p;
        p.title.text(1, "BOOKS").end("\r\n");
        p.header.text(1, "Title").end("\r\n");
        // The title takes columns 1 to 30, the author 32 to 51 and the year starts at 53, with one
        // blank between them. The footer is a bare form feed, so the printout ends with it.
        p.detail.field(1, c.file.field("BOO:TITLE"), 30)
            .field(32, c.file.field("BOO:AUTHOR"), 20)
            .pictured(53, c.file.field("BOO:YEAR"), c.pictures("number 4"))
            .end("\r\n");
        p.footer.end("\f");
        return p;
    };
    return s;
}

void add_books(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list) {
    // Appends to the list it is given, one procedure for each of the three sections.
    list.push_back(std::make_unique<ListProcedure>(app, book_list()));
    list.push_back(std::make_unique<FormProcedure>(app, upd_book()));
    list.push_back(std::make_unique<PrintProcedure>(app, book_print()));
}

// --- the runs

ProgramParts with_books_section(const std::vector<files::FileDeclaration>& table) {
    // Keeps the address of the table, not a copy, so the table must outlive the run; never pass a
    // temporary. BOOK_LIST is where the program starts, so the test meets the list without going
    // through the main menu.
    return {&table, add_books, "BOOK_LIST"};
}

TEST(AddedSection, OpensAddsListsAndPrintsItsFile) {
    const auto table = with_books();
    AppRun r;
    std::string empty_row, added_row, title;
    // The list is still empty here, so row 4 is read as blank before the record is added.
    r.then([&] {
        empty_row = r.text_row(4);
        title = r.text_row(2);
        r.key(kw::kIns);
    });
    r.then([&] {
        r.type("DUNE");
        r.key(kw::kEnter);
        r.type("HERBERT");
        r.key(kw::kEnter);
        r.type("1965");
        r.key(kw::kEnter);
    });
    // The Enter after the year, the last entry, has completed the form, so the list is showing
    // again.
    r.then([&] {
        added_row = r.text_row(4);
        r.key(kw::kF5);
    });
    r.then([&] { r.key(kw::kEsc); });
    ASSERT_EQ(r.run(with_books_section(table)), 0) << r.hp.console.err;
    EXPECT_NE(title.find("Book List"), std::string::npos);
    EXPECT_EQ(empty_row.substr(3, 30), std::string(30, ' '));
    // Index 3 is column 4. DUNE and 28 blanks make 32 characters, up to the author at 36; HERBERT
    // and 17 blanks make 24, up to the year at 60.
    EXPECT_EQ(added_row.substr(3, 60), "DUNE" + std::string(28, ' ') + "HERBERT" + std::string(17, ' ') + "1965");
    EXPECT_TRUE(std::filesystem::exists(r.path("BOOKS.DAT")));
    EXPECT_TRUE(std::filesystem::exists(r.path("BOOKS.K01")));
    const std::string printed = r.hp.printer.text();
    const std::string bands = "BOOKS\r\nTitle\r\nDUNE" + std::string(27, ' ') + "HERBERT" + std::string(14, ' ') + "1965\r\n";
    // Compares only up to the end of the detail line.
    EXPECT_EQ(printed.substr(0, bands.size()), bands);
    EXPECT_EQ(printed.back(), '\f');

    // The next run opens the file it created and lists the record.
    AppRun again;
    // A new AppRun has a directory of its own, so the data file and its key file are both carried
    // over before the run starts.
    std::filesystem::copy(r.path("BOOKS.DAT"), again.path("BOOKS.DAT"));
    std::filesystem::copy(r.path("BOOKS.K01"), again.path("BOOKS.K01"));
    std::string listed;
    again.then([&] {
        listed = again.text_row(4);
        again.key(kw::kEsc);
    });
    ASSERT_EQ(again.run(with_books_section(table)), 0) << again.hp.console.err;
    EXPECT_EQ(listed, added_row);
}

}  // namespace
}  // namespace velmora::app::testing
