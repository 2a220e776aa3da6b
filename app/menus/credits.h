#pragma once
#include <string>

namespace velmora::app {

// The 25 characters of the main menu's credits item.
std::string credits_line();

}  // namespace velmora::app
