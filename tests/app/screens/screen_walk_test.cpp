// Walks through every screen and window of the program: the main menu with
// each item highlighted, its windows, the small menus, and for each section
// its list, its forms (add, change, delete), its printouts and the dialogs
// met on the way. Each walk compares what it met, cell by cell, with its
// recording.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/frame/date_time.h"
#include "tests/app/screens/screen_record.h"
#include "tests/app/sections/seed_records.h"

namespace velmora::app::testing {
namespace {

// Widens the calendar date to a double, the type in which seed rows hold their numbers. The
// SPECIAL rows further down pass plain numbers for SPE:DATES instead, so their dates do not go
// through here.
double date(int y, int m, int d) { return frame::standard_date(y, m, d); }

// Types Ctrl-Esc four times in one step. The same last step serves walks that stop at the main
// menu and walks that stop in the utilities or special dates menu, so it must cover the deepest of
// these.
void end_run(AppRun& r) {
    for (int i = 0; i < 4; ++i) r.ctrl_esc();
}

// The list of a section and its forms, reached with the keys given from the
// main menu: the first page, the bar moved, the change form, the add form
// with its first entry typed, the list after the add, the delete form and
// the list after the delete. `extra` walks what the section has besides.
struct ListWalk {
    // Its keys are typed in one go from the main menu as it first stands, so the screens passed on
    // the way are not recorded here.
    std::function<void(AppRun&)> to_list;
    std::string first_entry;  // typed into the add form's first entry field
    // May be null. It starts in the list after the delete and must finish there too, because the
    // step queued after it is labelled as the list and leaves with Esc. Its first keys belong to
    // the step that calls it, so it can type at once before queueing steps of its own.
    std::function<void(AppRun&, ScreenWalk&)> extra;
    // Typed into the next field, where the first is no key field: a record
    // without a key is refused.
    std::string key_entry = {};
};

// Only queues the steps; nothing is typed until run_walk starts the program. The walk is usually
// passed as a temporary that is gone by then, so the steps that need it capture s by value, while
// r and w are captured by reference and must outlive the run. Each label names the screen found
// before that step's keys are typed.
void walk_list(AppRun& r, ScreenWalk& w, const ListWalk& s) {
    w.step("main menu", [&r, s] { s.to_list(r); });
    w.step("list", [&r] { r.key(kw::kDown); });
    w.step("list, bar on the second row", [&r] { r.key(kw::kEnter); });
    w.step("change form", [&r] { r.key(kw::kEnter); });
    w.step("change form, on the next field", [&r] { r.ctrl_esc(); });
    w.step("list after the change form", [&r] { r.key(kw::kIns); });
    // With key_entry empty only the first field is filled and the cursor stays in it. Otherwise
    // Enter moves on and the key is typed into the second field, as for magazines: "030390",
    // Enter, "LIFE".
    w.step("add form", [&r, s] {
        r.type(s.first_entry);
        if (s.key_entry.empty()) return;
        r.key(kw::kEnter);
        r.type(s.key_entry);
    });
    // Ctrl-Enter completes the form from the field the cursor is in, so the remaining fields keep
    // what the add form gave them.
    w.step("add form, first entry typed", [&r] { r.key(kw::kCtrlEnter); });
    w.step("list after the add", [&r] { r.key(kw::kDel); });
    w.step("delete form", [&r] { r.key(kw::kEnter); });
    // Queues the rest of the walk while the program is already running. The steps of extra go in
    // first, so "back in the list" comes after all of them. Queueing the last two steps up front
    // in walk_list would put them ahead of the section's own. Without extra no key is typed here,
    // and an unchanged list is then recorded as "(as before)".
    w.step("list after the delete", [&r, &w, s] {
        if (s.extra) s.extra(r, w);
        w.step("back in the list", [&r] { r.key(kw::kEsc); });
        w.step("main menu again", [&r] { end_run(r); });
    });
}

// A run that ends with another code stops here, before the recording is compared, or written in
// recording mode, so a broken walk does not replace a golden file. The name picks that file and
// has to differ from walk to walk.
void run_walk(const std::string& name, AppRun& r, ScreenWalk& w) {
    ASSERT_EQ(r.run(), 0) << r.hp.console.err;
    expect_recorded(name, w.text());
}

// Walks the main menu item by item, then opens its credits, help and future-additions windows and
// last the stop dialog, all without seed records.
TEST(ScreenWalk, MainMenuItsWindowsAndTheStopDialog) {
    AppRun r;
    ScreenWalk w(r);
    // Every item highlighted in turn.
    const std::vector<std::pair<const char*, std::uint16_t>> moves{
        {"main menu", kw::kRight},       {"Auto Repair", kw::kRight},      {"Future", kw::kDown},
        {"Magazine Subs", kw::kLeft},     {"VCR Tapes", kw::kDown},         {"Phone List", kw::kRight},
        {"Credit Cards", kw::kDown},      {"Special Dates", kw::kLeft},     {"Utilities", kw::kDown},
        {"Exit", kw::kRight},             {"Help Window", kw::kDown},       {"credits line", kw::kEnter}};
    // The label belongs to the screen before the key: "main menu" is recorded, then Right is
    // typed, and the next pair records the result as "Auto Repair". The key is captured by value
    // because the loop is over before any step runs.
    for (const auto& [label, key] : moves) w.step(label, [&r, key] { r.key(key); });
    w.step("credits window", [&r] { r.key(kw::kEsc); });
    w.step("after the credits window", [&r] { r.key(kw::kUp); });
    w.step("Help Window again", [&r] { r.key(kw::kEnter); });
    w.step("help window", [&r] { r.type("x"); });
    w.step("help window after a wrong key", [&r] { r.key(kw::kEnter); });
    // Goes back from Help Window to Future, four up and one right, in a single step, since these
    // highlighted items were recorded on the way down.
    w.step("after the help window", [&r] {
        r.key(kw::kUp);
        r.key(kw::kUp);
        r.key(kw::kUp);
        r.key(kw::kUp);
        r.key(kw::kRight);
    });
    w.step("Future again", [&r] { r.key(kw::kEnter); });
    w.step("future-additions window", [&r] { r.key(kw::kEnter); });
    // Raises a break through the signals instead of typing a key. The program is waiting for input
    // at this point, and the next step records the dialog that answers the break.
    w.step("after the future-additions window", [&r] { r.hp.signals.pending_break = true; });
    w.step("stop dialog", [&r] { r.key(kw::kEnter); });
    w.step("after the stop dialog", [&r] { end_run(r); });
    run_walk("main_menu", r, w);
}

TEST(ScreenWalk, UtilitiesMenuAndTheFourBillLogs) {
    AppRun r;
    // The field prefix is the first three letters of the file label: TELEPHON gives TEL:DAYS and
    // ELECT gives ELE:DAYS. Each file gets two records, so the bar has a second row to move to,
    // and the second record leaves AMOUNT unset.
    for (const char* label : {"WATER", "GAS", "TELEPHON", "ELECT"})
        seed_records(r.dir.path, label,
                     {{{std::string(label).substr(0, 3) + ":DAYS", 30.0}, {std::string(label).substr(0, 3) + ":AMOUNT", 41.25}},
                      {{std::string(label).substr(0, 3) + ":DAYS", 28.0}}});
    ScreenWalk w(r);
    w.step("main menu", [&r] {
        for (int i = 0; i < 3; ++i) r.key(kw::kDown);
        r.key(kw::kEnter);
    });
    w.step("utilities menu", [&r] { r.key(kw::kDown); });
    w.step("utilities menu, Gas Bills", [&r] { r.key(kw::kDown); });
    w.step("utilities menu, Telephone Bills", [&r] { r.key(kw::kDown); });
    w.step("utilities menu, Electric Bills", [&r] { r.key(kw::kDown); });
    // Four up undo the four down typed so far, from Return back to the water bills, where the loop
    // below expects the bar.
    w.step("utilities menu, Return", [&r] {
        for (int i = 0; i < 4; ++i) r.key(kw::kUp);
    });
    const char* names[] = {"water", "gas", "telephone", "electric"};
    // Each round starts in the utilities menu with the bar on its own log and ends there again.
    // The labels are put together while queueing, so only log is needed later, and it is captured
    // by value because the steps run after the loop has ended.
    for (int log = 0; log < 4; ++log) {
        const std::string n = names[log];
        w.step(n + ": utilities menu", [&r] { r.key(kw::kEnter); });
        w.step(n + ": list", [&r] { r.key(kw::kDown); });
        w.step(n + ": list, bar on the second row", [&r] { r.key(kw::kEnter); });
        w.step(n + ": change form", [&r] { r.ctrl_esc(); });
        w.step(n + ": list after the change form", [&r] { r.key(kw::kIns); });
        w.step(n + ": add form", [&r] { r.type("45"); });
        w.step(n + ": add form, days typed", [&r] { r.key(kw::kCtrlEnter); });
        w.step(n + ": list after the add", [&r] { r.key(kw::kDel); });
        w.step(n + ": delete form", [&r] { r.key(kw::kEnter); });
        // Esc goes back to the menu with the bar still on the log just left, so one Down reaches
        // the next. After the fourth log the bar stays put, and the closing step records it there.
        w.step(n + ": list after the delete", [&r, log] {
            r.key(kw::kEsc);
            if (log < 3) r.key(kw::kDown);
        });
    }
    w.step("utilities menu at the end", [&r] { end_run(r); });
    run_walk("utilities", r, w);
}

TEST(ScreenWalk, Inventory) {
    AppRun r;
    // The dates are out of order, 2020, 2021, 2019, and the last record has an empty final text,
    // so the list shows both its sorting and a blank entry.
    seed_inventory(r.dir.path, {{frame::standard_date(2020, 3, 4), "LAMP", "L-1", 25.5, "ACME"},
                                {frame::standard_date(2021, 5, 6), "SOFA", "S-2", 899.0, "HOME CO"},
                                {frame::standard_date(2019, 1, 2), "CLOCK", "C-3", 1234.56, ""}});
    ScreenWalk w(r);
    walk_list(r, w,
              {[](AppRun& r) { r.key(kw::kEnter); }, "010299",
               [](AppRun& r, ScreenWalk& w) {
                   // The first F5 prints with the printer working. The second is typed after the
                   // failure is set, so only that one meets the off-line dialog.
                   r.key(kw::kF5);
                   w.step("after the printout", [&r] {
                       r.hp.printer.fail_with = platform::dos::kNotReady;
                       r.key(kw::kF5);
                   });
                   w.step("printer off-line dialog", [&r] {
                       // The printer is put right before the dialog is answered, so the answer and
                       // everything after it run with a working printer.
                       r.hp.printer.fail_with = 0;
                       r.type("f");
                   });
               }});
    run_walk("inventory", r, w);
}

TEST(ScreenWalk, VcrTapesWithTheMovieTypeHelp) {
    AppRun r;
    // Set before the run starts; this is the one walk here that opens a field's help window.
    r.hp.environment.program_dir = VELMORA_HELP_DIRECTORY;
    seed_records(r.dir.path, "VCR_TAPE",
                 {{{"VCR:TAPE_NO", 1.0}, {"VCR:TAPE_NAME", "COMEDY"}, {"VCR:VCR_MODE", "2"}, {"VCR:VCR_STEREO", "YES"}},
                  {{"VCR:TAPE_NO", 2.0}, {"VCR:TAPE_NAME", "SPORTS"}, {"VCR:VCR_REC_DATE", date(1990, 6, 25)}}});
    ScreenWalk w(r);
    walk_list(r, w,
              {[](AppRun& r) {
                   r.key(kw::kDown);
                   r.key(kw::kEnter);
               },
               "9",
               [](AppRun& r, ScreenWalk& w) {
                   // Adds a second tape after walk_list has already added and deleted one, this
                   // time stopping at the fields the common walk passes by: the movie type with
                   // its help, and the recorded-from menu.
                   r.key(kw::kIns);
                   w.step("add form again", [&r] {
                       r.type("8");
                       r.key(kw::kEnter);
                   });
                   w.step("on the movie type", [&r] { r.key(kw::kF1); });
                   w.step("movie type help", [&r] { r.key(kw::kEsc); });
                   w.step("after the help", [&r] {
                       r.type("HORROR");
                       r.key(kw::kEnter);
                       // Four more Enters pass the fields between the movie type and the first
                       // recorded-from menu. A field added or removed there changes this count.
                       for (int i = 0; i < 4; ++i) r.key(kw::kEnter);
                   });
                   w.step("on the first recorded-from menu", [&r] { r.key(kw::kRight); });
                   w.step("recorded-from menu moved", [&r] { r.key(kw::kCtrlEnter); });
                   w.step("list with the second tape added", [&r] { r.key(kw::kF5); });
                   // F1 in the list gets no label of its own: what it leaves on the screen is
                   // recorded by "back in the list".
                   w.step("after the tape label", [&r] { r.key(kw::kF1); });
               }});
    run_walk("vcr_tapes", r, w);
}

TEST(ScreenWalk, MagazineSubscriptions) {
    AppRun r;
    seed_records(r.dir.path, "MAGS",
                 {{{"MAG:SUB_DATE", date(1990, 1, 1)}, {"MAG:MAG_NAME", "POPULAR MECHANICS"}, {"MAG:SUB_TIME", "24"}},
                  {{"MAG:SUB_DATE", date(1991, 2, 3)}, {"MAG:MAG_NAME", "TIME"}, {"MAG:SUB_TIME", "12"}}});
    ScreenWalk w(r);
    // The first field is the subscription date, which is no key, so this walk also gives a key
    // entry, the magazine name LIFE.
    walk_list(r, w,
              {[](AppRun& r) {
                   r.key(kw::kDown);
                   r.key(kw::kRight);
                   r.key(kw::kEnter);
               },
               "030390", nullptr, "LIFE"});
    run_walk("magazines", r, w);
}

TEST(ScreenWalk, AutoRepairLog) {
    AppRun r;
    seed_records(r.dir.path, "AUTO",
                 {{{"AUT:AUTO_DATE", date(1990, 3, 15)}, {"AUT:CAR", "FORD"}, {"AUT:MILAGE", 12345.0},
                   {"AUT:AUTO_REP", "OIL CHANGE"}, {"AUT:AUTO_COST", 34.56}},
                  {{"AUT:AUTO_DATE", date(1991, 4, 1)}, {"AUT:CAR", "BUICK"}, {"AUT:AUTO_COST", 999.99}}});
    ScreenWalk w(r);
    walk_list(r, w,
              {[](AppRun& r) {
                   r.key(kw::kRight);
                   r.key(kw::kEnter);
               },
               "040490",
               [](AppRun& r, ScreenWalk& w) {
                   r.key(kw::kF5);
                   // Types nothing; it is there to record the list once the printout is done.
                   w.step("after the printout", [] {});
               }});
    run_walk("auto_repairs", r, w);
}

TEST(ScreenWalk, PhoneList) {
    AppRun r;
    seed_records(r.dir.path, "PHONE",
                 {{{"PHO:PHO_LNAME", "SMITH"}, {"PHO:PHO_FNAME", "ANNA"}, {"PHO:PHO_PHONE", 5551234567.0}},
                  {{"PHO:PHO_LNAME", "JONES"}, {"PHO:PHO_FNAME", "BOB"}, {"PHO:PHO_CITY", "SPRINGFIELD"}}});
    ScreenWalk w(r);
    // No extra steps, so the list is recorded twice in a row after the delete.
    walk_list(r, w,
              {[](AppRun& r) {
                   r.key(kw::kDown);
                   r.key(kw::kDown);
                   r.key(kw::kEnter);
               },
               "BROWN", nullptr});
    run_walk("phone_list", r, w);
}

TEST(ScreenWalk, CreditCards) {
    AppRun r;
    seed_records(r.dir.path, "C_CARDS",
                 {{{"C_C:CARD_NAME", "VISA"}, {"C_C:CARD_TYPE", "Credit"}, {"C_C:CARD_LIMIT", 12000.0},
                   {"C_C:CARD_EXP", date(2027, 12, 31)}},
                  {{"C_C:CARD_NAME", "AMOCO"}, {"C_C:CARD_TYPE", "Gas"}}});
    ScreenWalk w(r);
    walk_list(r, w,
              {[](AppRun& r) {
                   r.key(kw::kDown);
                   r.key(kw::kDown);
                   r.key(kw::kRight);
                   r.key(kw::kEnter);
               },
               "SEARS",
               [](AppRun& r, ScreenWalk& w) {
                   // The lost-card field's note on the message line.
                   r.key(kw::kIns);
                   w.step("add form again", [&r] {
                       r.type("DISCOVER");
                       // Six Enters lead from the card name to the lost-card field, whose note is
                       // what this part records. Ctrl-Esc then leaves the form, so the walk is
                       // back in the list.
                       for (int i = 0; i < 6; ++i) r.key(kw::kEnter);
                   });
                   w.step("on the lost-card field", [&r] { r.ctrl_esc(); });
               }});
    run_walk("credit_cards", r, w);
}

// Written out step by step instead of through walk_list, because the section opens on a menu of
// its own and has two views, each with a locator that takes typed characters.
TEST(ScreenWalk, SpecialDatesMenuViewsLocatorsAndPrintout) {
    AppRun r;
    seed_records(r.dir.path, "SPECIAL",
                 {{{"SPE:LASTN", "SMITH"}, {"SPE:FIRSTN", "ANNA"}, {"SPE:DATES", 62590.0}, {"SPE:COMMENTS", "BIRTHDAY"}},
                  {{"SPE:LASTN", "JONES"}, {"SPE:FIRSTN", "BOB"}, {"SPE:DATES", 101588.0}},
                  {{"SPE:LASTN", "ADAMS"}, {"SPE:FIRSTN", "CAROL"}, {"SPE:DATES", 10190.0}}});
    ScreenWalk w(r);
    const auto to_menu = [](AppRun& r) {
        for (int i = 0; i < 3; ++i) r.key(kw::kDown);
        r.key(kw::kRight);
        r.key(kw::kEnter);
    };
    w.step("main menu", [&r, to_menu] { to_menu(r); });
    w.step("special dates menu", [&r] { r.key(kw::kDown); });
    w.step("special dates menu, by last name", [&r] { r.key(kw::kDown); });
    w.step("special dates menu, print", [&r] { r.key(kw::kDown); });
    // Three up return from the last item to the dates view, the first, and Enter opens it.
    w.step("special dates menu, return", [&r] {
        for (int i = 0; i < 3; ++i) r.key(kw::kUp);
        r.key(kw::kEnter);
    });
    w.step("dates view", [&r] { r.type("10"); });
    w.step("dates view, 10 found", [&r] { r.key(kw::kBackspace); });
    w.step("dates view, one digit left", [&r] { r.key(kw::kDown); });
    w.step("dates view, bar moved", [&r] { r.key(kw::kEnter); });
    w.step("change form", [&r] { r.ctrl_esc(); });
    w.step("dates view after the change form", [&r] { r.key(kw::kIns); });
    w.step("add form", [&r] { r.type("BAKER"); });
    w.step("add form, last name typed", [&r] { r.key(kw::kCtrlEnter); });
    w.step("dates view after the add", [&r] { r.key(kw::kDel); });
    w.step("delete form", [&r] { r.key(kw::kEnter); });
    w.step("dates view after the delete", [&r] { r.key(kw::kEsc); });
    // Relies on the menu coming back with the bar on the view just left: one Down reaches the
    // last-name view, and after that view one more reaches the printout.
    w.step("special dates menu after the dates view", [&r] {
        r.key(kw::kDown);
        r.key(kw::kEnter);
    });
    w.step("last-name view", [&r] { r.type("JO"); });
    // JO is the start of JONES, but no last name in the file starts with JOZ, so the added letter
    // shows the locator without a match.
    w.step("last-name view, JO found", [&r] { r.type("Z"); });
    w.step("last-name view, JOZ past the end", [&r] { r.key(kw::kHome); });
    w.step("last-name view, locator cleared", [&r] { r.key(kw::kEsc); });
    w.step("special dates menu after the last-name view", [&r] {
        r.key(kw::kDown);
        r.key(kw::kEnter);
    });
    w.step("after the printout", [&r] { end_run(r); });
    run_walk("special_dates", r, w);
}

// A data file that cannot be opened (a directory in its place): the program
// halts at start-up with the file's label and the error, again each time it
// is asked to go on.
TEST(ScreenWalk, StartUpHaltOnAFileThatCannotBeOpened) {
    // The directory must be in place before the run, since files are opened at start-up. There is
    // no end_run: Enter brings the dialog up again, Esc is the last key, and the run must then end
    // with 0. The recording is compared even if that code is wrong.
    AppRun r;
    std::filesystem::create_directory(r.path("MAGS.DAT"));
    ScreenWalk w(r);
    w.step("halt dialog", [&r] { r.key(kw::kEnter); });
    w.step("halt dialog again", [&r] { r.key(kw::kEsc); });
    EXPECT_EQ(r.run(), 0) << r.hp.console.err;
    expect_recorded("start_up_halt", w.text());
}

}  // namespace
}  // namespace velmora::app::testing
