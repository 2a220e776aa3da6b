#include "app/menus/menus.h"

namespace velmora::app {

std::vector<std::unique_ptr<Procedure>> menu_procedures(AppContext& app) {
    std::vector<std::unique_ptr<Procedure>> list;
    list.push_back(make_g_openfiles(app));
    list.push_back(make_main_menu(app));
    return list;
}

}  // namespace velmora::app
