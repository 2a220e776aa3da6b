#pragma once
#include <memory>
#include <vector>

#include "app/templates/list_parts.h"
#include "app/templates/procedure.h"
#include "app/templates/section.h"

namespace velmora::app {

// The paged list of a section: a page table of at most one page of records
// read in key order, shown in the rows of a point list, refilled as the bar
// leaves the page, with Ins, Enter and Del handing the record to the form.
class ListProcedure final : public Procedure {
public:
    ListProcedure(AppContext& app, ListSection section);

    static constexpr int kListField = 3;
    // The share of the free memory the list asks for its key cache and
    // for the read-ahead buffer of its start-up scan.
    static constexpr double kBudgetShare = 0.25;

private:
    void declare_locals(frame::TableBuilder& local) override;
    void declare_page_table(frame::TableBuilder& local);
    void declare_screen(frame::TableBuilder& local, Pictures& pictures);
    void body() override;

    // One key that ended the point list; false when the list is left.
    bool list_key(std::int32_t key);
    void add_record(bool from_empty_list);

    // The steps of the list.
    bool read_highlighted();
    void copy_record_to_entry();
    void copy_entry_to_key();
    bool read_forward();
    bool read_backward();
    void position_after_last_row();
    void position_before_first_row();
    void fill_first_page();
    void fill_last_page();
    void page_down();
    void page_up();
    void locate();
    void refresh_from_first_row();
    void show_page();
    void show_entry_in_row(std::int32_t row);
    void blank_list_area();

    std::int32_t value(SymbolId variable) { return long_value(variable); }
    void set(SymbolId variable, std::int16_t v) { e_.values.ASSIGN_LITERAL(v, variable); }
    void set_long(SymbolId variable, std::int32_t v) {
        e_.values.PUSH_LONG_LITERAL(static_cast<std::int16_t>(v));
        e_.values.POP_LONG(variable);
    }

    ListSection s_;
    const FileSymbols* f_ = nullptr;
    std::unique_ptr<ListBookkeeping> book_;
    std::unique_ptr<ListLocator> locator_;

    SymbolId table_ = frame::kNoSymbol;
    std::vector<SymbolId> entry_;  // one per column
    std::vector<SymbolId> row_;    // the rows' screen field per column, kNoSymbol when not shown
    SymbolId entry_record_ = frame::kNoSymbol;
    SymbolId list_row_ = frame::kNoSymbol, list_col_ = frame::kNoSymbol;
    SymbolId current_row_ = frame::kNoSymbol, wanted_ = frame::kNoSymbol, found_ = frame::kNoSymbol;
    SymbolId saved_action_ = frame::kNoSymbol, may_stay_ = frame::kNoSymbol, add_pending_ = frame::kNoSymbol;
    SymbolId colour_ = frame::kNoSymbol, remembered_row_ = frame::kNoSymbol, kept_row_ = frame::kNoSymbol;
    SymbolId entry_number_ = frame::kNoSymbol;
    SymbolId budget_share_ = frame::kNoSymbol;
    SymbolId screen_ = frame::kNoSymbol, date_ = frame::kNoSymbol;
};

}  // namespace velmora::app
