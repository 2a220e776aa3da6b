#pragma once
#include <memory>
#include <string>
#include <vector>

#include "app/templates/procedure.h"

namespace velmora::app {

// The application's top: the main procedure, the opening of the files, the
// main menu and the small windows it reaches.
// KORB: the colours, G_OPENFILES, then the first screen (MAIN).
std::unique_ptr<Procedure> make_korb(AppContext& app, std::string first_screen);
std::unique_ptr<Procedure> make_g_openfiles(AppContext& app);
std::unique_ptr<Procedure> make_main_menu(AppContext& app);
std::unique_ptr<Procedure> make_help_me(AppContext& app);
std::unique_ptr<Procedure> make_temp2(AppContext& app);
std::unique_ptr<Procedure> make_about_credits(AppContext& app);
// Every procedure of the top but KORB: G_OPENFILES, MAIN and its windows.
std::vector<std::unique_ptr<Procedure>> menu_procedures(AppContext& app);

}  // namespace velmora::app
