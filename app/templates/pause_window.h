#pragma once
#include "app/templates/procedure.h"
#include "app/templates/section.h"

namespace velmora::app {

// A window read and left: hidden field 1, a pause field (2) with its
// prompt, hidden field 3. Esc returns; on the prompt any key but Enter or
// Ctrl-Enter beeps and stays; going on past it returns with G_ACTION 0.
// The help window, the future-additions window and the credits are these.
class PauseWindow final : public Procedure {
public:
    PauseWindow(AppContext& app, PauseSection section) : Procedure(app, section.name), s_(std::move(section)) {}

private:
    void declare_locals(frame::TableBuilder& local) override;
    void body() override;

    PauseSection s_;
    SymbolId screen_ = frame::kNoSymbol;
};

}  // namespace velmora::app
