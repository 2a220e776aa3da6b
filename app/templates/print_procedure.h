#pragma once
#include "app/templates/procedure.h"
#include "app/templates/section.h"

namespace velmora::app {

// The printed list of a section: the title through its own report, then
// every record in key order through the list report, which appends to the
// device (a "+" is put in front of G_DEVICE for it and taken off again).
// Ctrl-Esc while printing ends the printout after the current band, with
// the page footer.
class PrintProcedure final : public Procedure {
public:
    PrintProcedure(AppContext& app, PrintSection section);

private:
    void declare_locals(frame::TableBuilder& local) override;
    void body() override;
    bool read_next();
    bool aborted();
    void remove_plus();

    PrintSection s_;
    const FileSymbols* f_ = nullptr;
    SymbolId title_report_ = frame::kNoSymbol, title_ = frame::kNoSymbol;
    SymbolId list_report_ = frame::kNoSymbol, detail_ = frame::kNoSymbol, end_ = frame::kNoSymbol;
    SymbolId today_ = frame::kNoSymbol;
    SymbolId added_ = frame::kNoSymbol;
    SymbolId group_ = frame::kNoSymbol;        // the record field the printout keeps to
    SymbolId group_value_ = frame::kNoSymbol;  // its value in the record the caller read
};

}  // namespace velmora::app
