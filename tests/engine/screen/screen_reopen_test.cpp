/*
 * Runs a small program of three procedures in a real engine and follows one window through being
 * opened, covered, reopened and closed. The procedure bodies copy cell grids, window positions and
 * block counts into locals of the test, and the checks come after the run has ended. The bodies
 * are written before the screens they use are declared, so they take the symbols by reference, and
 * these must all be filled in before the start entry runs.
 */
#include <gtest/gtest.h>

#include "app/templates/program_builder.h"
#include "engine/engine.h"
#include "engine/screen/screen_builder.h"
#include "platform/headless/headless_platform.h"
#include "tests/support/temp_dir.h"

namespace velmora::screen {
namespace {

using frame::SymbolId;

// A window opened again after a full screen of a procedure it called: at its
// first place over the screen it first stood over, whatever the area is now;
// its return leaves the caller's screen as it was and the kept screen freed,
// so the next call places the window anew.
TEST(ScreenReopen, AWindowComesBackWhereItStoodOverWhatItCovered) {
    testing::TempDir dir;
    platform::HeadlessPlatform hp(dir.string() + "/");
    Engine engine(hp.platform());
    hp.keyboard.push(0x011B);  // for a fatal report, should one come
    platform::CellGrid under{}, first{}, again{}, after{};
    int first_top = 0, first_left = 0, again_top = 0, again_left = 0, next_top = 0, next_left = 0;
    std::size_t blocks_before = 0, blocks_after = 0;
    int calls = 0;
    SymbolId main_screen = frame::kNoSymbol, window = frame::kNoSymbol, list = frame::kNoSymbol;
    SymbolId menu = frame::kNoSymbol, full = frame::kNoSymbol;

    const int code = engine.run([&](Engine& e) {
        auto& s = e.screen.screens;
        auto& text = e.screen.text;
        app::ProgramBuilder b;
        const SymbolId main = b.add_main_procedure("MAINP", [&] {
            s.OPEN_SCREEN(main_screen);
            // Row 12, columns 20 to 35 lie inside the place the window will take, rows 6 to 15 and
            // columns 15 to 54. A restore that missed the covered cells would therefore show in
            // `after`.
            text.write_text(12, 20, "under the window", 0x1E);
            under = text.cells();
            blocks_before = e.rt.movable.blocks_in_use();
            e.values.CALL_PROCEDURE(frame::FrameKind::Procedure, menu);
            after = text.cells();
            blocks_after = e.rt.movable.blocks_in_use();
            // The second call finds `calls` at 2 and takes the short branch of MENU.
            e.values.CALL_PROCEDURE(frame::FrameKind::Procedure, menu);
        });
        frame::TableBuilder global(b.program().global());
        ScreenBuilder main_sb(global);
        main_screen = main_sb.full_screen({{0x17}});
        main_sb.frame(1, 1, 25, 80, {0x1F}, Line::Double);
        main_sb.end();

        auto menu_unit = b.add_procedure("MENU", [&] {
            if (++calls == 2) {
                text.set_area(2, 2, 1, 3);
                s.REOPEN_SCREEN(window);
                next_top = s.current()->top;
                next_left = s.current()->left;
                e.values.RETURN();
                return;
            }
            // The window goes just below and to the right of the area: top 5 + 1 = 6, left 5 + 10
            // = 15. On the second call 2, 2, 1, 3 gives 3 and 5.
            text.set_area(5, 5, 1, 10);
            s.REOPEN_SCREEN(window);
            first = text.cells();
            first_top = s.current()->top;
            first_left = s.current()->left;
            e.values.CALL_PROCEDURE(frame::FrameKind::Procedure, list);
            // Placing the window anew from this area would not give 6 and 15, so an unchanged
            // position shows that the first place was kept.
            text.set_area(20, 60, 1, 5);
            s.REOPEN_SCREEN(window);
            again = text.cells();
            again_top = s.current()->top;
            again_left = s.current()->left;
            e.values.RETURN();
        });
        menu = menu_unit.procedure;
        frame::TableBuilder menu_local(*menu_unit.table);
        ScreenBuilder sb(menu_local);
        window = sb.window(10, 40, {{0x4F}});
        sb.box(1, 1, 10, 40, {0x4F}, Line::Single);
        sb.end();

        auto list_unit = b.add_procedure("LIST", [&] {
            // The full screen covers the window and everything under it, which the reopening then
            // has to bring back.
            s.OPEN_SCREEN(full);
            e.values.RETURN();
        });
        list = list_unit.procedure;
        frame::TableBuilder list_local(*list_unit.table);
        ScreenBuilder lb(list_local);
        full = lb.full_screen({{0x1B}});
        lb.frame(1, 1, 25, 80, {0x1B}, Line::Single);
        lb.end();
        // `main` is copied because it is a local of this set-up function, which the stored entry
        // can outlive.
        b.set_start_entry([&e, main] { e.rt.call_procedure(frame::FrameKind::Procedure, main, {}); });
        return b.finish();
    });
    // If the run ended in a fatal error, the grids and positions would be partly unset, so nothing
    // more is compared.
    ASSERT_EQ(code, 0) << engine.rt.last_fatal.code << " " << engine.rt.last_fatal.context;
    EXPECT_EQ(first_top, 6);
    EXPECT_EQ(first_left, 15);
    EXPECT_EQ(again_top, first_top);
    EXPECT_EQ(again_left, first_left);
    EXPECT_EQ(again, first);
    EXPECT_EQ(after, under);
    // An equal count means that the kept copy of the covered screen was released on return.
    EXPECT_EQ(blocks_after, blocks_before);
    EXPECT_EQ(next_top, 3);
    EXPECT_EQ(next_left, 5);
}

}  // namespace
}  // namespace velmora::screen
