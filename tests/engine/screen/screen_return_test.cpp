/*
 * Runs a two-procedure program on the headless platform and compares the screen before and after
 * the inner procedure returns. The callbacks share the test's variables by reference: the setup
 * callback fills in the screen and procedure ids, the procedure bodies use them later to open
 * screens and record what they see, and the checks run once the engine has stopped. The ids must
 * therefore be set before the start entry runs, although the body that uses them is written first.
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

// A procedure's screens close when it returns: the main procedure's full
// screen stays, the window of the procedure it called is gone and what lay
// under it is back, cursor included.
TEST(ScreenReturn, AProceduresScreensCloseWhenItReturns) {
    testing::TempDir dir;
    platform::HeadlessPlatform hp(dir.string() + "/");
    Engine engine(hp.platform());
    hp.keyboard.push(0x011B);  // for a fatal report, should one come
    std::size_t depth_in_callee = 0, depth_after = 0;
    platform::CellGrid before{}, after{};
    // The two start out unequal, so the comparison at the end fails if the bodies never ran.
    int cursor_before = -1, cursor_after = -2;
    SymbolId main_screen = frame::kNoSymbol, window = frame::kNoSymbol, callee = frame::kNoSymbol;

    const int code = engine.run([&](Engine& e) {
        app::ProgramBuilder b;
        const SymbolId main = b.add_main_procedure("MAINP", [&] {
            e.screen.screens.OPEN_SCREEN(main_screen);
            e.screen.text.place_cursor(3, 4);
            before = e.screen.text.cells();
            cursor_before = e.screen.text.cursor_column();
            e.values.CALL_PROCEDURE(frame::FrameKind::Procedure, callee);
            depth_after = e.screen.screens.depth();
            after = e.screen.text.cells();
            cursor_after = e.screen.text.cursor_column();
        });
        frame::TableBuilder global(b.program().global());
        ScreenBuilder main_sb(global);
        main_screen = main_sb.full_screen({{0x17}});
        main_sb.frame(1, 1, 25, 80, {0x1F}, Line::Double);
        main_sb.end();

        auto unit = b.add_procedure("WINDOW", [&] {
            e.screen.text.set_area(5, 5, 1, 10);
            e.screen.screens.OPEN_SCREEN(window);
            // Column 30 differs from the main screen's 4, so an equal column afterwards means that
            // the cursor was put back.
            e.screen.text.place_cursor(10, 30);
            depth_in_callee = e.screen.screens.depth();
            e.values.RETURN();
        });
        callee = unit.procedure;
        frame::TableBuilder local(*unit.table);
        ScreenBuilder sb(local);
        window = sb.window(10, 40, {{0x4F}});
        sb.box(1, 1, 10, 40, {0x4F}, Line::Single);
        sb.end();
        // main is a local of this callback and is copied, because the entry can outlive it.
        b.set_start_entry([&e, main] { e.rt.call_procedure(frame::FrameKind::Procedure, main, {}); });
        return b.finish();
    });
    EXPECT_EQ(code, 0) << engine.rt.last_fatal.code << " " << engine.rt.last_fatal.context;
    // The main screen and the window make 2; after RETURN the main screen alone is left.
    EXPECT_EQ(depth_in_callee, 2u);
    EXPECT_EQ(depth_after, 1u);
    EXPECT_EQ(after, before);
    EXPECT_EQ(cursor_after, cursor_before);
}

}  // namespace
}  // namespace velmora::screen
