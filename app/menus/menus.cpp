/*
 * Collects the top-level procedures other than the main one, in the order in which
 * Household::build() then declares them.
 */
#include "app/menus/menus.h"

namespace velmora::app {

std::vector<std::unique_ptr<Procedure>> menu_procedures(AppContext& app) {
    std::vector<std::unique_ptr<Procedure>> list;
    list.push_back(make_g_openfiles(app));
    list.push_back(make_main_menu(app));
    list.push_back(make_help_me(app));
    list.push_back(make_temp2(app));
    list.push_back(make_about_credits(app));
    return list;
}

}  // namespace velmora::app
