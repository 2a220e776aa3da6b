/*
 * Prepares the screen, calls the procedure that opens the files and then hands over to the main
 * menu. The files come first because a failure that cannot be mended halts there, before the menu
 * is reached.
 */
#include "app/menus/menus.h"

namespace velmora::app {

namespace {

// The main procedure: colours, the opening of the files, the main menu.
class Korb final : public Procedure {
public:
    explicit Korb(AppContext& app) : Procedure(app, "KORB") {}

private:
    // Declares the two numbers that body() asks for again by value.
    void declare_locals(frame::TableBuilder&) override {
        number(0);
        number(7);
    }

    void body() override {
        auto& text = e_.screen.text;
        text.SET_COLOURS(number(7), number(0), frame::kNoSymbol);
        blank_area(frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol);
        call("G_OPENFILES");
        text.SET_COLOURS(frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol);
        call("MAIN");
    }
};

}  // namespace

std::unique_ptr<Procedure> make_korb(AppContext& app) { return std::make_unique<Korb>(app); }

}  // namespace velmora::app
