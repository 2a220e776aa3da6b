#pragma once
#include "app/templates/procedure.h"
#include "app/templates/section.h"

namespace velmora::app {

// A section's small menu: a window with hidden fields 1 and 2 and a menu
// field 3 whose items call the section's procedures. Esc backs out through
// the hidden fields and returns; an item without a procedure returns.
class MenuProcedure final : public Procedure {
public:
    MenuProcedure(AppContext& app, MenuSection section);

private:
    void declare_locals(frame::TableBuilder& local) override;
    void body() override;
    void show();

    MenuSection s_;
    SymbolId screen_ = frame::kNoSymbol;
    SymbolId choice_ = frame::kNoSymbol;
    SymbolId date_ = frame::kNoSymbol;
};

}  // namespace velmora::app
