#pragma once
#include <cstdint>
#include <functional>
#include <vector>
#include <map>
#include <string>
#include <string_view>

#include "app/dictionary/dictionary.h"
#include "app/templates/program_builder.h"
#include "engine/engine.h"
#include "engine/screen/key_codes.h"

namespace velmora::app {

namespace key = screen::key;

// A key code as the constant a procedure declares for it.
constexpr std::int16_t key_constant(screen::KeyCode code) { return static_cast<std::int16_t>(code); }

// What every procedure of the application shares: the engine it runs on,
// the global declarations and the procedures it may call by name.
struct AppContext {
    Engine& e;
    Dictionary dict;
    std::map<std::string, SymbolId, std::less<>> procedures;

    // The procedure's global id; std::out_of_range for a name never declared.
    SymbolId procedure(std::string_view name) const;
};

// One procedure of the application: a code unit with a module of its own
// and its own local declarations. Declared once while the program is built;
// its body runs each time it is called. Every statement of a body is an
// engine operation on symbol ids; results are taken from the engine stacks.
class Procedure {
public:
    Procedure(AppContext& app, std::string name) : app_(app), e_(app.e), name_(std::move(name)) {}
    virtual ~Procedure() = default;
    Procedure(const Procedure&) = delete;
    Procedure& operator=(const Procedure&) = delete;

    const std::string& name() const { return name_; }
    SymbolId id() const { return id_; }

    // Adds the procedure, its module and its locals to the program.
    void declare(ProgramBuilder& b);
    // As the main procedure, in the main module (its locals in the global table).
    void declare_main(ProgramBuilder& b);

protected:
    virtual void declare_locals(frame::TableBuilder& local) = 0;
    virtual void body() = 0;

    // Constants of this module, declared while the locals are declared.
    SymbolId number(std::int16_t v);
    SymbolId text(std::string_view v);

    // Results of the engine operations, popped from the stacks.
    std::int32_t pop_long() { return e_.rt.pop_long(); }
    std::string pop_string() { return e_.rt.pop_string(); }
    std::int32_t error_number();
    std::string error_text();
    // The last operation left no error (its error text is blank).
    bool succeeded();
    bool eof(SymbolId file);
    bool bof(SymbolId file);
    std::int32_t pointer(SymbolId file_or_key);
    std::int32_t last_key();
    std::int32_t key_waiting();
    std::int32_t long_value(SymbolId variable);
    std::string text_value(SymbolId variable);

    // BLANK_AREA and SHOW_VALUE (-1: omitted).
    void blank_area(SymbolId row, SymbolId column, SymbolId height, SymbolId width);
    void show_value(SymbolId row, SymbolId column, SymbolId value, SymbolId picture);

    // Screens and field entry (field numbers as symbol ids, -1 omitted).
    void open_screen(SymbolId screen);
    // A window opened again after a full screen: at its first place, over
    // the screen it first stood over.
    void reopen_screen(SymbolId screen);
    void hide_cursor();
    void display_fields();
    void update_fields();
    void accept();
    void select_field(SymbolId field);
    std::int32_t current_field();
    void push_current_field();
    std::int32_t field_position();
    std::int32_t chosen_item();
    std::int32_t field_row(SymbolId element);
    std::int32_t field_col(SymbolId element);
    void scroll_area(SymbolId row, SymbolId column, SymbolId height, SymbolId width, SymbolId lines);

    // Memory tables.
    void free_table(SymbolId table);
    void get_table(SymbolId table, SymbolId key);
    void add_table(SymbolId table, SymbolId key = frame::kNoSymbol);
    void delete_table(SymbolId table);
    std::int32_t table_count(SymbolId table);

    // The standard accept loop's step: clear the alerts and alert Ctrl-Esc,
    // Ctrl-Enter and the keys given (constants of this module); ACCEPT;
    // Ctrl-Esc returns at once; Ctrl-Enter (where it applies) updates every
    // field and passes through the rest of the form. Otherwise the
    // procedure branches on CURRENT_FIELD.
    enum class Pass { Return, Next, Branch };
    Pass accept_pass(const std::vector<std::int16_t>& keys = {},
                     const std::function<bool(int field)>& ctrl_enter_applies = {});
    // The standard accept loop: `before` (when given) ahead of each pass,
    // then the step above; it ends on Ctrl-Esc, and otherwise hands the
    // completed field and the key that ended it to `on_field`, which ends
    // the loop by returning false.
    void accept_loop(const std::function<void()>& before,
                     const std::function<bool(std::int32_t field, std::int32_t key)>& on_field,
                     const std::vector<std::int16_t>& keys = {},
                     const std::function<bool(int field)>& ctrl_enter_applies = {});

    // CALL_PROCEDURE by name, no arguments. A body's RETURN is its end.
    void call(std::string_view procedure);

    AppContext& app_;
    Engine& e_;
    const Dictionary& dict() const { return app_.dict; }

private:
    void run();

    std::string name_;
    SymbolId id_ = frame::kNoSymbol;
    frame::TableBuilder* local_ = nullptr;
    std::map<std::int16_t, SymbolId> numbers_;
    std::map<std::string, SymbolId, std::less<>> texts_;
};

}  // namespace velmora::app
