#pragma once
// The hooks of the list template: a total or averages kept over the whole
// file, and a locator typed in front of the list.
#include <functional>
#include <string_view>

#include "app/dictionary/dictionary.h"
#include "app/templates/pictures.h"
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

}  // namespace velmora::app
