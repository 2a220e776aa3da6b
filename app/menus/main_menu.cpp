#include "app/menus/menus.h"

namespace velmora::app {

namespace {

// The main menu.
class MainMenu final : public Procedure {
public:
    explicit MainMenu(AppContext& app) : Procedure(app, "MAIN") {}

private:
    void declare_locals(frame::TableBuilder&) override {}
    void body() override {}
};

}  // namespace

std::unique_ptr<Procedure> make_main_menu(AppContext& app) { return std::make_unique<MainMenu>(app); }

}  // namespace velmora::app
