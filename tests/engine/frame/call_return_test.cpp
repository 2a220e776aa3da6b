/*
 * Drives procedure calls, returns and forced endings of a run on a Runtime over the headless
 * platform. The fixture loads a program with a main procedure and one callee, whose bodies are
 * std::function members; a test sets a body, starts it with call_procedure, and afterwards
 * inspects the frame stack, the value stacks and the calls noted by the screen hooks. A run that
 * ends shows up as a RunEnded exception, which run_to_end turns into an exit code.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "app/templates/program_builder.h"
#include "engine/frame/declaration_kinds.h"
#include "engine/frame/runtime.h"
#include "platform/headless/headless_platform.h"

using namespace velmora;
using frame::FrameKind;
using frame::SymbolId;

namespace {

// Takes the place of the screen layer: resume is the answer given to the stop dialog, while closed
// and reports record what the runtime asked for.
class RecordingScreens final : public frame::ScreenHooks {
public:
    void close_screens_of(const frame::DescriptorTable& t) override { closed.push_back(t.name); }
    bool stop_dialog(std::string_view) override { return resume; }
    void report_fatal(int, std::string_view) override { ++reports; }
    void engine_exit() override {}
    void machine_exit() override {}
    void unblank() override {}
    std::vector<std::string> closed;
    bool resume = true;
    int reports = 0;
};

// A caller and a callee in modules of their own; the callee's body is set per test.
class CallReturn : public ::testing::Test {
protected:
    // The procedures read main_body and callee_body only when called, so a test can set them after
    // loading. An unset body does nothing and never reaches do_return.
    CallReturn() {
        app::ProgramBuilder b;
        main_id = b.add_main_procedure("MAINP", [this] { if (main_body) main_body(); });
        auto callee = b.add_procedure("CALLEE", [this] { if (callee_body) callee_body(); });
        callee_id = callee.procedure;
        callee_table = callee.table;
        rt.load(b.finish());
        rt.screen_hooks = &screens;
    }

    // -1 means f came back without ending the run, which cannot be mistaken for the exit codes 0
    // and 255 expected here.
    int run_to_end(const std::function<void()>& f) {
        try {
            f();
        } catch (const frame::RunEnded& e) {
            return e.exit_code;
        }
        return -1;
    }

    platform::HeadlessPlatform hp{"/tmp"};
    // Must stay below hp: members are built in declaration order, and the runtime is made from
    // hp's platform.
    frame::Runtime rt{hp.platform()};
    RecordingScreens screens;
    SymbolId main_id = 0, callee_id = 0;
    frame::DescriptorTable* callee_table = nullptr;
    std::function<void()> main_body, callee_body;
};

}  // namespace

TEST_F(CallReturn, SwitchesToTheCalleesModuleAndBack) {
    frame::DescriptorTable* seen = nullptr;
    std::size_t depth = 0;
    callee_body = [&] {
        seen = &rt.module_table();
        depth = rt.frames.size();
        rt.do_return(false, -1);
    };
    frame::DescriptorTable* before = &rt.module_table();
    rt.call_procedure(FrameKind::Procedure, callee_id, {});
    EXPECT_EQ(seen, callee_table);
    EXPECT_EQ(depth, 1u);
    EXPECT_EQ(&rt.module_table(), before);
    EXPECT_TRUE(rt.frames.empty());
    EXPECT_EQ(screens.closed, (std::vector<std::string>{"CALLEE"}));
}

TEST_F(CallReturn, ResultsAreConvertedByFrameKind) {
    callee_body = [&] { rt.do_return(true, 42); };
    rt.call_procedure(FrameKind::LongFunction, callee_id, {});
    EXPECT_EQ(rt.pop_long(), 42);
    rt.call_procedure(FrameKind::RealFunction, callee_id, {});
    EXPECT_EQ(rt.pop_real(), 42.0);
    rt.call_procedure(FrameKind::StringFunction, callee_id, {});
    EXPECT_EQ(rt.pop_string(), "42");
    // a procedure call discards the value
    rt.call_procedure(FrameKind::Procedure, callee_id, {});
    // Each result was popped above, so anything still here would come from the last call.
    EXPECT_TRUE(rt.longs.empty() && rt.reals.empty() && rt.strings.empty());
}

TEST_F(CallReturn, ProcedureEndingWithoutReturnReturns) {
    rt.call_procedure(FrameKind::Procedure, callee_id, {});
    EXPECT_TRUE(rt.frames.empty());
}

TEST_F(CallReturn, NestedCallsUnwindInOrder) {
    int inner_calls = 0;
    main_body = [&] {
        rt.call_procedure(FrameKind::Procedure, callee_id, {});
        EXPECT_EQ(rt.frames.size(), 1u);
        rt.do_return(false, -1);
    };
    callee_body = [&] {
        ++inner_calls;
        EXPECT_EQ(rt.frames.size(), 2u);
        rt.do_return(false, -1);
    };
    rt.call_procedure(FrameKind::Procedure, main_id, {});
    EXPECT_EQ(inner_calls, 1);
    EXPECT_TRUE(rt.frames.empty());
}

TEST_F(CallReturn, ReturnWithoutAFrameEndsNormally) {
    EXPECT_EQ(run_to_end([&] { rt.do_return(false, -1); }), 0);
    EXPECT_EQ(rt.error_code, 69);
}

TEST_F(CallReturn, ArgumentEvaluationFramesAreDroppedByReturn) {
    callee_body = [&] {
        // Lies on top of the callee's own frame; the return must drop it and convert 7 by the
        // LongFunction frame beneath.
        rt.frames.push(frame::CallFrame{nullptr, 0, &rt.module_table(), 0, 0, 0, FrameKind::ArgumentEvaluation});
        rt.do_return(true, 7);
    };
    rt.call_procedure(FrameKind::LongFunction, callee_id, {});
    EXPECT_EQ(rt.pop_long(), 7);
    EXPECT_TRUE(rt.frames.empty());
}

TEST_F(CallReturn, FrameCountsPopTheirStackEntries) {
    callee_body = [&] {
        rt.push_long(1);
        rt.push_long(2);
        rt.push_string("carried");
        // The frame's counts tell the return how many entries to take off: two longs and one
        // string go, and the 99 pushed before the call stays.
        rt.frames.top().long_count = 2;
        rt.frames.top().string_count = 1;
        rt.do_return(false, -1);
    };
    rt.push_long(99);
    rt.call_procedure(FrameKind::Procedure, callee_id, {});
    EXPECT_EQ(rt.longs.size(), 1u);
    EXPECT_EQ(rt.pop_long(), 99);
    EXPECT_TRUE(rt.strings.empty());
}

TEST_F(CallReturn, MoreArgumentsThanDeclaredIsFatal22) {
    const SymbolId args[] = {frame::global_id(0), frame::global_id(5)};
    EXPECT_EQ(run_to_end([&] { rt.call_procedure(FrameKind::Procedure, callee_id, args); }), 255);
    EXPECT_EQ(rt.last_fatal.code, 22);
    EXPECT_EQ(rt.last_fatal.context, "0 DEFINED - 2 PASSED");
    EXPECT_EQ(screens.reports, 1);
}

TEST_F(CallReturn, BreakPollOpensTheStopDialog) {
    hp.signals.pending_break = true;
    screens.resume = true;
    rt.break_poll();  // continues
    EXPECT_FALSE(rt.break_flag);
    hp.signals.pending_break = true;
    screens.resume = false;
    EXPECT_EQ(run_to_end([&] { rt.break_poll(); }), 0);
    EXPECT_EQ(rt.error_code, 70);
    // option C: no dialog at all
    rt.options.no_stop_dialog = true;
    // resume is still false, so a dialog would end the run here; coming back proves that none was
    // asked.
    rt.break_flag = true;
    rt.break_poll();
    EXPECT_FALSE(rt.break_flag);
}

TEST_F(CallReturn, TerminationRequestEndsWith255) {
    // resume keeps its default of true, so the ending comes from the request and not from a
    // dialog.
    hp.signals.terminate = true;
    EXPECT_EQ(run_to_end([&] { rt.break_poll(); }), 255);
}
