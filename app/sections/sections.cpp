/*
 * Builds the vector that owns the section procedures by passing it through eight add functions in
 * a fixed order, then returns it to the caller.
 */
#include "app/sections/sections.h"

namespace velmora::app {

std::vector<std::unique_ptr<Procedure>> section_procedures(AppContext& app) {
    std::vector<std::unique_ptr<Procedure>> list;
    add_inventory(app, list);
    add_vcr_tapes(app, list);
    add_magazines(app, list);
    add_phone_list(app, list);
    add_credit_cards(app, list);
    add_auto_repairs(app, list);
    add_utility_bills(app, list);
    add_special_dates(app, list);
    return list;
}

}  // namespace velmora::app
