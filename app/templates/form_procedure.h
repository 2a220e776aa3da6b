#pragma once
#include <map>

#include "app/templates/procedure.h"
#include "app/templates/section.h"

namespace velmora::app {

// The entry form of a section: adds, changes or deletes the record in the
// file's buffer as G_ACTION asks (1, 2, 3), and sets G_ACTION to 0 when it
// has done so. Field 1 is hidden at the end of the title line; reaching the
// hidden action field performs the action; in delete mode the cursor waits
// on the pause field.
class FormProcedure final : public Procedure {
public:
    FormProcedure(AppContext& app, FormSection section);

private:
    void declare_locals(frame::TableBuilder& local) override;
    void declare_window(frame::TableBuilder& local);
    void body() override;
    void set_message();
    int entry_field(std::size_t index) const;
    // The entry a field number stands for; nullptr for the hidden, action and pause fields.
    const FormEntry* entry_of(std::int32_t field) const;
    // The record action; false when it failed and the user chose to go on.
    bool act();
    void declare_key_check();
    // An add or change fills at least one key field.
    bool key_given();
    void refuse_without_key();

    struct KeyField {
        SymbolId field;
        bool text;
    };
    std::vector<KeyField> key_fields_;
    int first_key_entry_ = 0;  // the field number of the first key field on the form
    SymbolId fill_in_ = frame::kNoSymbol;

    FormSection s_;
    const FileSymbols* f_ = nullptr;
    SymbolId header_ = frame::kNoSymbol;
    SymbolId message_ = frame::kNoSymbol;  // the message line
    int action_field_ = 0;                 // the hidden field that acts
    int pause_field_ = 0;                  // the delete confirmation
    std::map<std::int32_t, SymbolId> notes_;  // field number: its note's text
};

}  // namespace velmora::app
