#pragma once
// The hooks of the list template: a total or averages kept over the whole
// file, and a locator typed in front of the list.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/dictionary/dictionary.h"
#include "app/templates/pictures.h"
#include "app/templates/section.h"
#include "engine/engine.h"
#include "engine/screen/screen_builder.h"

namespace velmora::app {

// What a hook sees of its list.
struct ListParts {
    Engine& e;
    const FileSymbols& file;
    // The page-table entry field that copies a record field (kNoSymbol: none).
    std::function<SymbolId(std::string_view field)> entry_field;
    // The list module's constants.
    std::function<SymbolId(std::int16_t)> number;
    // Sets the file's key at the highlighted entry, so that NEXT reads it.
    std::function<void()> set_at_highlighted;
};

// A total or averages over the file, kept up to date after each change.
class ListBookkeeping {
public:
    virtual ~ListBookkeeping() = default;
    // Its variables and pictures (before the screen), then its screen fields.
    virtual void declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) = 0;
    virtual void declare_screen(screen::ScreenBuilder& s) = 0;
    virtual void clear() = 0;
    // The record in the buffer, read by the start-up scan.
    virtual void add_record() = 0;
    // The page-table entry of an added or changed record, when its row is shown.
    virtual void add_entry() = 0;
    // The record in the buffer before it goes to the form for a change or delete.
    virtual void remember_old() = 0;
    // After a completed change or delete.
    virtual void subtract_old() = 0;
    // On every pass of the loop.
    virtual void show() = 0;
};

// A locator: text typed while the list is current that moves the bar.
class ListLocator {
public:
    virtual ~ListLocator() = default;
    virtual void declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) = 0;
    virtual void declare_screen(screen::ScreenBuilder& s) = 0;
    // Field 2 completed: backwards (Esc) or forwards.
    virtual void entered(bool backwards) = 0;
    // A key that ended the list; true when the pass ends here (more typing
    // waits), false when the list goes on to the usual handling. position()
    // is called first when the typed text should place the bar.
    virtual bool key(std::int32_t key, const std::function<void()>& position) = 0;
};

// The total of one record field (the inventory's replacement cost, the
// repair bills), shown through a picture at a place of the list screen.
class ListTotal final : public ListBookkeeping {
public:
    ListTotal(std::string field, int row, int column, std::string picture, screen::Look look)
        : field_(std::move(field)), row_(row), column_(column), picture_(std::move(picture)), look_(look) {}

    void declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) override;
    void declare_screen(screen::ScreenBuilder& s) override;
    void clear() override;
    void add_record() override;
    void add_entry() override;
    void remember_old() override;
    void subtract_old() override;
    void show() override;

private:
    std::string field_;
    int row_, column_;
    std::string picture_;
    screen::Look look_;
    Engine* e_ = nullptr;
    SymbolId record_field_ = frame::kNoSymbol;
    SymbolId entry_field_ = frame::kNoSymbol;
    SymbolId total_ = frame::kNoSymbol;
    SymbolId old_ = frame::kNoSymbol;
    SymbolId picture_id_ = frame::kNoSymbol;
    SymbolId shown_ = frame::kNoSymbol;
};

// The averages of two record fields over the file (the bills' days and
// amounts): two sums and two counts, each shown as sum / count.
class ListAverages final : public ListBookkeeping {
public:
    struct Shown {
        std::string field;
        At at;
        std::string picture;
    };
    ListAverages(Shown first, Shown second, screen::Look look)
        : shown_{std::move(first), std::move(second)}, look_(look) {}

    void declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) override;
    void declare_screen(screen::ScreenBuilder& s) override;
    void clear() override;
    void add_record() override;
    void add_entry() override;
    void remember_old() override;
    void subtract_old() override;
    void show() override;

private:
    struct Average {
        SymbolId record_field = frame::kNoSymbol, entry_field = frame::kNoSymbol;
        SymbolId total = frame::kNoSymbol, count = frame::kNoSymbol, old = frame::kNoSymbol;
        SymbolId picture = frame::kNoSymbol, shown = frame::kNoSymbol;
    };
    void add(SymbolId Average::*value_of, const Average& a);

    Shown shown_[2];
    screen::Look look_;
    Engine* e_ = nullptr;
    Average a_[2];
};

// The "Find" locator: characters typed on the list gather in a text shown
// at a place of the screen; Backspace takes the last one off, any other key
// clears it. When no more typing waits, the list is placed by what was typed.
class TypedLocator : public ListLocator {
public:
    TypedLocator(At at, int length, screen::Look look) : at_(at), length_(length), look_(look) {}

    void declare(frame::TableBuilder& local, Pictures& pictures, const ListParts& parts) override;
    void declare_screen(screen::ScreenBuilder& s) override;
    void entered(bool backwards) override;
    bool key(std::int32_t key, const std::function<void()>& position) override;

protected:
    // The typed text into the record field it stands for.
    virtual void store() = 0;
    // Positions the file so that POINTER is the record to put the bar on;
    // false: nothing to move to.
    virtual bool find() = 0;

    Engine* e_ = nullptr;
    const ListParts* parts_ = nullptr;
    SymbolId text_ = frame::kNoSymbol;    // the typed characters
    SymbolId typed_ = frame::kNoSymbol;   // how many

private:
    void show();
    void place_cursor();

    At at_;
    int length_;
    screen::Look look_;
    SymbolId key_ = frame::kNoSymbol, shown_ = frame::kNoSymbol, picture_ = frame::kNoSymbol;
    SymbolId row_ = frame::kNoSymbol, column_ = frame::kNoSymbol, length_id_ = frame::kNoSymbol;
    std::unique_ptr<ListParts> parts_copy_;
};

// Finds the first entry of the key whose leading text field is not less
// than the typed text (the last entry when there is none).
class KeyLocator final : public TypedLocator {
public:
    KeyLocator(At at, int length, screen::Look look, std::string field)
        : TypedLocator(at, length, look), field_(std::move(field)) {}

private:
    void store() override;
    bool find() override;
    std::string field_;
};

// Finds, from the highlighted entry on in list order and then from the
// start, the next entry whose field (a date) begins with the digits typed;
// other typed characters (the slashes) are ignored on both sides.
class DigitsLocator final : public TypedLocator {
public:
    DigitsLocator(At at, int length, screen::Look look, std::string field)
        : TypedLocator(at, length, look), field_(std::move(field)) {}

private:
    void store() override {}
    bool find() override;
    bool matches();
    std::string field_;
    std::string digits_;
};

}  // namespace velmora::app
