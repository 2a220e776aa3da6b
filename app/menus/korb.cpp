/*
 * Runs the start of the application: it sets colours, clears the screen, has the files opened and
 * then calls the first screen by name.
 */
#include "app/menus/menus.h"

namespace velmora::app {

namespace {

// The main procedure: colours, the opening of the files, the main menu.
class Korb final : public Procedure {
public:
    Korb(AppContext& app, std::string first_screen) : Procedure(app, "KORB"), first_screen_(std::move(first_screen)) {}

private:
    void declare_locals(frame::TableBuilder&) override {
        number(0);
        number(7);
    }

    void body() override {
        auto& text = e_.screen.text;
        text.SET_COLOURS(number(7), number(0), frame::kNoSymbol);
        blank_area(frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol);
        // Must come before the first screen: when a file can be neither opened nor created,
        // G_OPENFILES halts and does not return.
        call("G_OPENFILES");
        text.SET_COLOURS(frame::kNoSymbol, frame::kNoSymbol, frame::kNoSymbol);
        call(first_screen_);
    }

    std::string first_screen_;
};

}  // namespace

std::unique_ptr<Procedure> make_korb(AppContext& app, std::string first_screen) {
    return std::make_unique<Korb>(app, std::move(first_screen));
}

}  // namespace velmora::app
