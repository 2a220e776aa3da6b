#pragma once
#include <functional>

#include "app/templates/procedure.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

// A window read and left: hidden field 1, a pause field (2) with its
// prompt, hidden field 3. Esc returns; on the prompt any key but Enter or
// Ctrl-Enter beeps and stays; going on past it returns with G_ACTION 0.
// The help window, the future-additions window and the credits are these.
struct PauseWindowScreen {
    // Declares the window; `prompt` is the pause field's use variable.
    std::function<SymbolId(screen::ScreenBuilder&, SymbolId prompt)> declare;
    std::string prompt;
};

class PauseWindow final : public Procedure {
public:
    PauseWindow(AppContext& app, std::string name, PauseWindowScreen screen)
        : Procedure(app, std::move(name)), s_(std::move(screen)) {}

private:
    void declare_locals(frame::TableBuilder& local) override;
    void body() override;

    PauseWindowScreen s_;
    SymbolId screen_ = frame::kNoSymbol;
};

}  // namespace velmora::app
