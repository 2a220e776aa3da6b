#pragma once
#include <memory>
#include <vector>

#include "app/templates/procedure.h"

namespace velmora::app {

// The procedures of the sections the main menu leads to; each section's
// declarations are in a file of their own.
std::vector<std::unique_ptr<Procedure>> section_procedures(AppContext& app);

void add_inventory(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_vcr_tapes(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_magazines(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_phone_list(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_credit_cards(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_auto_repairs(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_utility_bills(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);
void add_special_dates(AppContext& app, std::vector<std::unique_ptr<Procedure>>& list);

}  // namespace velmora::app
